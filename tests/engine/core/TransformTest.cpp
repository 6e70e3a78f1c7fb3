// Transform: world/local conversions, parenting, paths, sibling order, change versions.
#include <array>

#include "CoreTestSupport.h"

namespace ovalon::test {
namespace {

using TransformTest = CoreTest;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, WorldAndLocalConversionsThroughARotatedScaledParent) {
  Transform* parent = Make("parent")->transform();
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  parent->SetLocalScale({2, 2, 2});
  Transform* child = Make("child", parent->gameObject())->transform();
  child->SetLocalPosition({0, 0, 1});

  ExpectNear(child->position(), {12, 0, 0});  // +z of the parent is +x of the world, scaled by 2
  ExpectNear(child->forward(), {1, 0, 0});
  ExpectNear(child->lossyScale(), {2, 2, 2});
  ExpectNear(parent->TransformPoint({0, 1, 1}), {12, 2, 0});
  ExpectNear(parent->InverseTransformPoint({12, 2, 0}), {0, 1, 1});
  ExpectNear(parent->TransformDirection({0, 0, 1}), {1, 0, 0});  // no scale
  ExpectNear(parent->TransformVector({0, 0, 1}), {2, 0, 0});     // with scale
  ExpectNear(parent->InverseTransformDirection({1, 0, 0}), {0, 0, 1});
  ExpectNear(parent->InverseTransformVector({2, 0, 0}), {0, 0, 1});

  // Setting the world pose writes the local one, and the cached world pose follows parent moves.
  child->SetPosition({10, 0, -4});
  ExpectNear(child->localPosition(), {2, 0, 0});  // world -z is the parent's +x
  parent->SetLocalPosition({0, 5, 0});
  ExpectNear(child->position(), {0, 5, -4});
  child->SetRotation(Quaternion::identity());
  ExpectNear(child->localRotation() * Vector3::forward(), {-1, 0, 0});
  const Matrix4x4 m = child->localToWorldMatrix() * child->worldToLocalMatrix();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalPose) {
  Transform* a = Make("a")->transform();
  a->SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 90, 0));
  a->SetLocalScale({2, 1, 1});
  Transform* kept = Make("kept")->transform();
  kept->SetPositionAndRotation({5, 0, 3}, Quaternion::Euler(0, 90, 0));
  Transform* local = Make("local")->transform();
  local->SetLocalPosition({0, 0, 1});

  kept->SetParent(a);
  ExpectNear(kept->position(), {5, 0, 3});
  ExpectNear(kept->forward(), Quaternion::Euler(0, 90, 0) * Vector3::forward());
  ExpectNear(kept->lossyScale(), {1, 1, 1});
  ExpectNear(kept->localPosition(), {-1.5f, 0, 0});

  local->SetParent(a, false);
  ExpectNear(local->localPosition(), {0, 0, 1});
  ExpectNear(local->position(), {6, 0, 0});

  // Back to the root keeps the world pose too.
  kept->SetParent(nullptr);
  ExpectNear(kept->position(), {5, 0, 3});
  EXPECT_EQ(kept->parent(), nullptr);
  EXPECT_EQ(a->childCount(), 1);

  // Parenting under a descendant is refused.
  LogCapture log;
  a->SetParent(local);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_TRUE(log.Contains("descendant"));
}

TEST_F(TransformTest, FindByPathAndSiblingOrder) {
  GameObject* root = Make("root");
  GameObject* a = Make("a", root);
  GameObject* b = Make("b", a);
  GameObject* b2 = Make("b", root);
  GameObject* c = Make("c", b);
  EXPECT_EQ(root->transform()->Find("a/b"), b->transform());
  EXPECT_EQ(root->transform()->Find("a/b/c"), c->transform());
  EXPECT_EQ(root->transform()->Find("b"), b2->transform());
  EXPECT_EQ(root->transform()->Find("a/c"), nullptr);
  EXPECT_EQ(root->transform()->Find("zzz"), nullptr);
  EXPECT_EQ(c->transform()->root(), root->transform());

  EXPECT_EQ(b2->transform()->GetSiblingIndex(), 1);
  b2->transform()->SetSiblingIndex(0);
  EXPECT_EQ(root->transform()->GetChild(0), b2->transform());
  EXPECT_EQ(root->transform()->Find("b"), b2->transform());
  // Sibling order is scene order.
  auto* first = a->AddComponent<Recorder>("a");
  auto* second = b2->AddComponent<Recorder>("b2");
  (void)first;
  (void)second;
  Take();
  Engine::Frame(0.01);
  EXPECT_EQ(Take(), (Journal{"b2.Start", "a.Start", "b2.Update", "a.Update", "b2.LateUpdate", "a.LateUpdate"}));
}

TEST_F(TransformTest, ChangeVersionFollowsOwnAndAncestorChangesOnly) {
  Transform* root = Make("root")->transform();
  Transform* body = Make("body", root->gameObject())->transform();
  Transform* other = Make("other")->transform();
  uint64_t seen = body->changeVersion();
  body->position();  // reading changes nothing
  other->SetLocalPosition({1, 0, 0});
  EXPECT_EQ(body->changeVersion(), seen);
  root->SetLocalPosition({0, 1, 0});
  EXPECT_NE(body->changeVersion(), seen);
  seen = body->changeVersion();
  // A second ancestor move while the child's world pose is still stale must still show.
  body->SetPosition({3, 3, 3});
  seen = body->changeVersion();
  root->SetLocalPosition({0, 2, 0});
  EXPECT_NE(body->changeVersion(), seen);
  ExpectNear(body->position(), {3, 4, 3});
}

// The world rotation, the world position, the matrix and the change version are each brought up to date only
// when asked for. Whatever was read before an ancestor moved, every part read afterwards is what a chain that
// never cached anything gives, bit for bit, and the version is the move's.
TEST_F(TransformTest, WhateverWasReadBeforeAnAncestorMovedEveryPartFollowsIt) {
  enum Part { Rotation, Position, Matrix, Inverse, Version, Nothing };
  struct Case {
    Part readFirst;   // of the leaf, before the move
    int moved;        // 0: the root, 1: the middle one
    Part readMiddle;  // of the middle one, before the move
  } cases[] = {
      {Rotation, 0, Nothing}, {Rotation, 1, Nothing}, {Position, 0, Nothing}, {Position, 1, Nothing},
      {Matrix, 0, Nothing},   {Inverse, 1, Nothing},  {Rotation, 0, Position}, {Position, 1, Rotation},
      {Nothing, 0, Matrix},   {Rotation, 1, Inverse},  {Version, 0, Nothing},  {Version, 1, Rotation},
      {Rotation, 0, Version}, {Matrix, 1, Version},
  };
  auto chain = [&](const char* name) {
    Transform* root = Make(name)->transform();
    Transform* middle = Make("middle", root->gameObject())->transform();
    Transform* leaf = Make("leaf", middle->gameObject())->transform();
    root->SetLocalPositionAndRotation({4, 1, -2}, Quaternion::Euler(10, 30, 0));
    middle->SetLocalPositionAndRotation({0, 0.5f, 2}, Quaternion::Euler(0, -15, 5));
    middle->SetLocalScale({1, 2, 1});
    leaf->SetLocalPositionAndRotation({1, 0, 0.25f}, Quaternion::Euler(0, 0, 20));
    return std::array<Transform*, 3>{root, middle, leaf};
  };
  auto read = [](Transform* t, Part part) {
    switch (part) {
      case Rotation: t->rotation(); break;
      case Position: t->position(); break;
      case Matrix: t->localToWorldMatrix(); break;
      case Inverse: t->worldToLocalMatrix(); break;
      case Version: t->changeVersion(); break;
      case Nothing: break;
    }
  };
  auto move = [](Transform* t) { t->SetLocalPositionAndRotation({-3, 2, 7}, Quaternion::Euler(0, 75, -10)); };
  for (const Case& c : cases)
    for (Part after : {Rotation, Position, Matrix, Inverse, Version}) {
      SCOPED_TRACE(testing::Message() << "read " << c.readFirst << ", middle " << c.readMiddle << ", moved "
                                      << c.moved << ", then read " << after);
      auto cached = chain("cached");
      read(cached[2], c.readFirst);
      read(cached[1], c.readMiddle);
      move(cached[static_cast<size_t>(c.moved)]);
      auto fresh = chain("fresh");
      move(fresh[static_cast<size_t>(c.moved)]);
      Transform* a = cached[2];
      Transform* b = fresh[2];
      read(a, after);
      const Quaternion qa = a->rotation(), qb = b->rotation();
      EXPECT_EQ(qa.x, qb.x);
      EXPECT_EQ(qa.y, qb.y);
      EXPECT_EQ(qa.z, qb.z);
      EXPECT_EQ(qa.w, qb.w);
      const Vector3 pa = a->position(), pb = b->position();
      EXPECT_EQ(pa.x, pb.x);
      EXPECT_EQ(pa.y, pb.y);
      EXPECT_EQ(pa.z, pb.z);
      EXPECT_EQ(a->lossyScale().y, b->lossyScale().y);
      for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(a->localToWorldMatrix().m[i], b->localToWorldMatrix().m[i]) << i;
        EXPECT_EQ(a->worldToLocalMatrix().m[i], b->worldToLocalMatrix().m[i]) << i;
      }
      // The move reached the leaf.
      EXPECT_GT((a->position() - chain("unmoved")[2]->position()).magnitude(), 1.0f);
      EXPECT_EQ(a->changeVersion(), cached[static_cast<size_t>(c.moved)]->changeVersion());
    }
}

TEST_F(TransformTest, RotateLookAtAndTranslate) {
  Transform* t = Make("t")->transform();
  t->Rotate({0, 90, 0});
  ExpectNear(t->forward(), {1, 0, 0});
  t->Translate({0, 0, 2});  // local space: along its forward
  ExpectNear(t->position(), {2, 0, 0});
  t->LookAt(Vector3{2, 0, -5});
  ExpectNear(t->forward(), {0, 0, -1});
  ExpectNear(t->up(), {0, 1, 0});
  t->RotateAround({0, 0, 0}, Vector3::up(), 90);
  ExpectNear(t->position(), {0, 0, -2});
}

}  // namespace
}  // namespace ovalon::test
