// Collision and trigger callbacks: one enter and one exit per touching pair, normals and relative velocity
// seen from each side, callbacks reaching a body's object for its child colliders, triggers that never
// push, and the layer collision matrix.
#include "PhysicsTestSupport.h"

#include <algorithm>

namespace ovalon::test {
namespace {

using Kind = ContactLog::Kind;

// Keeps the velocity the body had going into the last physics step.
class VelocityProbe : public Behaviour {
 public:
  void FixedUpdate() override { before = GetComponent<Rigidbody>()->velocity(); }
  Vector3 before;
};

using Contacts = PhysicsTest;

TEST_F(Contacts, BoxDroppedOnMeshGroundEntersOnceWithUpwardNormalAndClosingSpeedThenExitsWhenLifted) {
  GameObject* ground = Ground();
  auto* groundLog = ground->AddComponent<ContactLog>();
  GameObject* box = Box("box", {0.3f, 3, -0.2f});
  auto* boxLog = box->AddComponent<ContactLog>();
  auto* probe = box->AddComponent<VelocityProbe>();
  auto* body = box->GetComponent<Rigidbody>();

  Vector3 closing;
  for (int i = 0; i < 200 && boxLog->Count(Kind::Enter) == 0; ++i) {
    Steps(1);
    closing = probe->before;
  }
  ASSERT_EQ(boxLog->Count(Kind::Enter), 1);
  const ContactLog::Entry& hit = *boxLog->First(Kind::Enter);
  EXPECT_LT(closing.y, -5.0f);  // fell about 2.5 m
  EXPECT_NEAR(hit.relativeVelocity.y, -closing.y, 1e-3f);
  EXPECT_NEAR(hit.relativeVelocity.x, 0, 1e-3f);
  EXPECT_EQ(hit.other, ground->GetComponent<Collider>());
  EXPECT_EQ(hit.otherObject, ground);
  EXPECT_EQ(hit.otherBody, nullptr);
  ASSERT_GE(hit.contacts.size(), 1u);
  for (const ContactPoint& c : hit.contacts) {
    EXPECT_GT(c.normal.y, 0.99f);
    EXPECT_EQ(c.thisCollider, box->GetComponent<Collider>());
    EXPECT_EQ(c.otherCollider, ground->GetComponent<Collider>());
    EXPECT_LE(c.separation, 0.0f);
  }
  EXPECT_GT(hit.impulse.y, 0.0f);  // the ground pushed the box up

  // The ground sees the same contact from its side.
  ASSERT_EQ(groundLog->Count(Kind::Enter), 1);
  const ContactLog::Entry& seen = *groundLog->First(Kind::Enter);
  EXPECT_NEAR(seen.relativeVelocity.y, closing.y, 1e-3f);
  EXPECT_EQ(seen.otherBody, body);
  EXPECT_EQ(seen.otherObject, box);
  for (const ContactPoint& c : seen.contacts) EXPECT_LT(c.normal.y, -0.99f);

  // Resting: no more callbacks.
  Steps(150);
  EXPECT_EQ(boxLog->entries.size(), 1u);
  EXPECT_EQ(groundLog->entries.size(), 1u);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.01f);

  // Lifted clear of the ground: one exit each, with no contacts.
  box->transform()->SetPosition({0, 4, 0});
  body->SetVelocity(Vector3::zero());
  Steps(1);
  ASSERT_EQ(boxLog->Count(Kind::Exit), 1);
  EXPECT_EQ(groundLog->Count(Kind::Exit), 1);
  EXPECT_EQ(boxLog->First(Kind::Exit)->other, ground->GetComponent<Collider>());
  EXPECT_TRUE(boxLog->First(Kind::Exit)->contacts.empty());
  Steps(20);
  EXPECT_EQ(boxLog->Count(Kind::Exit), 1);
  EXPECT_EQ(boxLog->Count(Kind::Enter), 1);
}

TEST_F(Contacts, ChildCollidersReportTheirOwnPairsToTheirObjectsAndToTheBodyObject) {
  GameObject* ground = Ground();
  GameObject* car = Make("car", {0, 1.5f, 0});
  car->AddComponent<Rigidbody>()->SetMass(4);
  auto* carLog = car->AddComponent<ContactLog>();
  GameObject* left = Make("left", {-2, 0, 0}, car);
  GameObject* right = Make("right", {2, 0, 0}, car);
  auto* leftBox = left->AddComponent<BoxCollider>();
  auto* rightBox = right->AddComponent<BoxCollider>();
  auto* leftLog = left->AddComponent<ContactLog>();
  auto* rightLog = right->AddComponent<ContactLog>();
  auto* groundLog = ground->AddComponent<ContactLog>();

  Steps(80);
  ASSERT_EQ(leftLog->Count(Kind::Enter), 1);
  ASSERT_EQ(rightLog->Count(Kind::Enter), 1);
  EXPECT_EQ(carLog->Count(Kind::Enter), 2);  // one per child pair
  EXPECT_EQ(groundLog->Count(Kind::Enter), 2);
  for (const ContactPoint& c : leftLog->First(Kind::Enter)->contacts) {
    EXPECT_EQ(c.thisCollider, leftBox);
    EXPECT_LT(c.point.x, -1.4f);
  }
  for (const ContactPoint& c : rightLog->First(Kind::Enter)->contacts) {
    EXPECT_EQ(c.thisCollider, rightBox);
    EXPECT_GT(c.point.x, 1.4f);
  }
  // The ground's side names the child collider and the body.
  for (const ContactLog::Entry& e : groundLog->entries) {
    EXPECT_TRUE(e.other == leftBox || e.other == rightBox);
    EXPECT_EQ(e.otherObject, car);
  }
  EXPECT_NEAR(car->transform()->position().y, 0.5f, 0.01f);
  EXPECT_NEAR(car->transform()->up().y, 1.0f, 1e-4f);
}

TEST_F(Contacts, TriggerReportsEnterAndExitAndNeverPushes) {
  // The same fall twice, once through a trigger: the poses must not differ at all.
  ContactLog* boxLog = nullptr;
  ContactLog* triggerLog = nullptr;
  Collider* triggerCollider = nullptr;
  Collider* boxCollider = nullptr;
  auto fall = [&](bool withTrigger) {
    GameObject* box = Box("box", {0, 10, 0});
    if (withTrigger) {
      GameObject* trigger = Box("trigger", {0, 6, 0}, {3, 1, 3}, 0);
      triggerCollider = trigger->GetComponent<Collider>();
      triggerCollider->SetTrigger(true);
      triggerLog = trigger->AddComponent<ContactLog>();
      boxLog = box->AddComponent<ContactLog>();
      boxCollider = box->GetComponent<Collider>();
    }
    Steps(60);
    Vector3 p = box->transform()->position();
    Vector3 v = box->GetComponent<Rigidbody>()->velocity();
    return std::vector<float>{p.x, p.y, p.z, v.x, v.y, v.z};
  };
  std::vector<float> free = fall(false);
  Reset();
  std::vector<float> through = fall(true);

  EXPECT_EQ(free, through);
  EXPECT_LT(through[1], 4.0f);  // well past the trigger
  EXPECT_EQ(boxLog->Count(Kind::TriggerEnter), 1);
  EXPECT_EQ(boxLog->Count(Kind::TriggerExit), 1);
  EXPECT_EQ(triggerLog->Count(Kind::TriggerEnter), 1);
  EXPECT_EQ(triggerLog->Count(Kind::TriggerExit), 1);
  EXPECT_EQ(boxLog->Count(Kind::Enter), 0);
  EXPECT_EQ(boxLog->First(Kind::TriggerEnter)->other, triggerCollider);
  EXPECT_EQ(triggerLog->First(Kind::TriggerEnter)->other, boxCollider);
}

TEST_F(Contacts, TriggerRidingOnABodyReportsToItsObjectAndTheBodyObject) {
  GameObject* wall = Box("wall", {0, 3, 0}, {4, 0.5f, 4}, 0);  // a static solid the body's trigger falls into
  GameObject* car = Make("car", {0, 8, 0});
  car->AddComponent<Rigidbody>();
  auto* carLog = car->AddComponent<ContactLog>();
  // A zone round the body's own small shell, reaching down below it: it never reports its own body.
  Make("shell", {0, 0, 0}, car)->AddComponent<BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
  GameObject* zone = Make("zone", {0, -1.5f, 0}, car);
  auto* zoneBox = zone->AddComponent<BoxCollider>();
  zoneBox->SetSize({1, 4, 1});
  zoneBox->SetTrigger(true);
  auto* zoneLog = zone->AddComponent<ContactLog>();

  Steps(40);
  EXPECT_EQ(zoneLog->Count(Kind::TriggerEnter), 1);
  EXPECT_EQ(carLog->Count(Kind::TriggerEnter), 1);
  ASSERT_NE(zoneLog->First(Kind::TriggerEnter), nullptr);
  EXPECT_EQ(zoneLog->First(Kind::TriggerEnter)->other, wall->GetComponent<Collider>());
  EXPECT_EQ(zoneBox->attachedRigidbody(), car->GetComponent<Rigidbody>());
  // Nothing pushed the body: after n steps of free fall y = 8 - g dt^2 n (n + 1) / 2.
  const float n = 40, dt = static_cast<float>(kStep);
  EXPECT_NEAR(car->transform()->position().y, 8 - 9.81f * dt * dt * n * (n + 1) / 2, 1e-3f);
}

class SideImpact : public PhysicsTest, public ::testing::WithParamInterface<float> {};

TEST_P(SideImpact, ReportsTheClosingSpeed) {
  // No gravity: a box slides into a wall. Slow boxes are stopped before the shapes overlap, in the step
  // that reports the contact; fast ones sink in first.
  const float speed = GetParam();
  Physics::SetGravity(Vector3::zero());
  GameObject* wall = Box("wall", {2, 0, 0}, {1, 4, 4}, 0);
  GameObject* box = Box("box", {0, 0, 0});
  auto* log = box->AddComponent<ContactLog>();
  box->GetComponent<Rigidbody>()->SetVelocity({speed, 0, 0});
  Steps(static_cast<int>(2.0f / speed / static_cast<float>(kStep)));
  ASSERT_EQ(log->Count(ContactLog::Kind::Enter), 1);
  EXPECT_NEAR(log->First(ContactLog::Kind::Enter)->relativeVelocity.x, -speed, 1e-3f);
  EXPECT_LT(log->First(ContactLog::Kind::Enter)->contacts[0].normal.x, -0.99f);
  EXPECT_EQ(log->First(ContactLog::Kind::Enter)->other, wall->GetComponent<Collider>());
}

INSTANTIATE_TEST_SUITE_P(Speeds, SideImpact, ::testing::Values(0.3f, 1.0f, 3.0f, 12.0f));

TEST_F(Contacts, ColliderLeavingTheWorldEndsItsPairsWithoutCallbacks) {
  // A box destroys itself on landing; another is switched off while resting and back on.
  class SelfDestruct : public Behaviour {
   public:
    void OnCollisionEnter(const Collision&) override { Destroy(gameObject()); }
  };
  GameObject* ground = Ground();
  auto* groundLog = ground->AddComponent<ContactLog>();
  Box("doomed", {-3, 1, 0})->AddComponent<SelfDestruct>();
  GameObject* box = Box("box", {3, 0.5f, 0});
  Steps(30);
  EXPECT_EQ(groundLog->Count(Kind::Enter), 2);
  EXPECT_EQ(groundLog->Count(Kind::Exit), 0);

  box->SetActive(false);
  Steps(5);
  EXPECT_EQ(groundLog->Count(Kind::Exit), 0);
  box->SetActive(true);
  Steps(5);
  EXPECT_EQ(groundLog->Count(Kind::Enter), 3);
  EXPECT_EQ(groundLog->entries.back().otherObject, box);
}

TEST_F(Contacts, BoxSlidesFlatOverTheEdgesBetweenMeshTriangles) {
  // Fine triangles: a fast flat box crosses dozens of inner edges and must not catch on any.
  Ground(0, 40, 40);
  GameObject* box = Box("box", {-30, 0.5f, 0.3f}, {2, 1, 4});
  box->GetComponent<Collider>()->SetFriction(0);
  box->GetComponent<Rigidbody>()->SetVelocity({25, 0, 1});
  float lowestUp = 1;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    lowestUp = std::min(lowestUp, box->transform()->up().y);
  }
  EXPECT_GT(lowestUp, 0.999f);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.01f);
  EXPECT_GT(box->transform()->position().x, 10.0f);  // slowed by friction only
}

struct LayerCase {
  int boxLayer;
  int ignoreA, ignoreB;  // pair switched off in the matrix (-1: none)
  bool lands;
};

class LayerMatrixTest : public PhysicsTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerMatrixTest, IgnoredLayerPairsPassThrough) {
  const LayerCase& c = GetParam();
  if (c.ignoreA >= 0) Physics::IgnoreLayerCollision(c.ignoreA, c.ignoreB, true);
  Ground(0, 20, 2, /*layer*/ 0);
  GameObject* box = Box("box", {0, 2, 0});
  box->layer = c.boxLayer;
  auto* log = box->AddComponent<ContactLog>();
  Steps(60);
  EXPECT_EQ(log->Count(Kind::Enter), c.lands ? 1 : 0);
  if (c.lands) {
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.01f);
  } else {
    EXPECT_LT(box->transform()->position().y, -1.0f);
  }
  if (c.ignoreA >= 0) {
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(c.ignoreB, c.ignoreA));
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, LayerMatrixTest,
                         ::testing::Values(LayerCase{8, -1, -1, true}, LayerCase{8, 8, 0, false},
                                           LayerCase{8, 0, 8, false}, LayerCase{9, 8, 0, true},
                                           LayerCase{0, 0, 0, false}));

TEST_F(Contacts, LayerChangesAndMatrixChangesTakeEffectOnExistingObjects) {
  // A body moved to an ignored layer, a matrix changed under existing objects, and a static collider
  // moved to an ignored layer: each box drops through the ground it rested on.
  Physics::IgnoreLayerCollision(9, 0, true);
  Ground(0, 20, 2);
  GameObject* moved = Box("moved", {-5, 0.5f, 0});
  GameObject* matrix = Box("matrix", {0, 0.5f, 0});
  matrix->layer = 8;
  Steps(5);
  for (GameObject* box : {moved, matrix}) EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.01f);

  moved->layer = 9;
  Physics::IgnoreLayerCollision(8, 0, true);
  Steps(60);
  EXPECT_LT(moved->transform()->position().y, -1.0f);
  EXPECT_LT(matrix->transform()->position().y, -1.0f);

  // A static collider changing layer: a box resting on a layer-0 ground that moves to layer 9.
  GameObject* floor = Ground(-50, 5, 1);
  GameObject* resting = Box("resting", {0, -49.5f, 0});
  Steps(5);
  EXPECT_NEAR(resting->transform()->position().y, -49.5f, 0.01f);
  floor->layer = 9;
  Steps(30);
  EXPECT_LT(resting->transform()->position().y, -51.0f);
}

}  // namespace
}  // namespace ovalon::test
