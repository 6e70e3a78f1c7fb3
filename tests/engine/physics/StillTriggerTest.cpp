// Triggers riding on kinematic bodies that stand still against static meshes (the coins on the track): they
// enter once, stay without a word while nothing moves, and leave and come back as soon as either side moves
// (by a hair, the pair staying in the broadphase);
// a kinematic body standing still has no speed, one moved has the move's.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace ovalon::test {
namespace {

using Kind = ContactLog::Kind;

// A static mesh: the flat ground of the fixture, or an upright wall (a quad in the x-y plane at z = 0).
enum class Mesh { Flat, Wall };
enum class Shape { Ball, Box };

struct Case {
  Mesh mesh;
  Shape shape;
};

class StillTriggers : public PhysicsTest, public ::testing::WithParamInterface<Case> {
 public:
  GameObject* MakeMesh(Mesh mesh) {
    if (mesh == Mesh::Flat) return Ground(0, 20, 4);
    GameObject* go = Make("wall");
    std::vector<Vector3> v{{-20, 0, 0}, {20, 0, 0}, {-20, 6, 0}, {20, 6, 0}};
    go->AddComponent<MeshCollider>()->SetMesh(std::move(v), {0, 1, 3, 0, 3, 2});
    return go;
  }
  // Where a trigger of size 1 touches the mesh (sunk 0.1 into it), and where it hovers 0.01 off it: near
  // enough that the pair stays (the bounds still overlap) but no longer touching.
  static Vector3 Touching(Mesh mesh) { return mesh == Mesh::Flat ? Vector3{1, 0.4f, 2} : Vector3{1, 2, 0.4f}; }
  static Vector3 Hovering(Mesh mesh) { return mesh == Mesh::Flat ? Vector3{1, 0.51f, 2} : Vector3{1, 2, 0.51f}; }
  // The mesh's own move that takes it the same way off a trigger standing still.
  static Vector3 Lowered(Mesh mesh) { return mesh == Mesh::Flat ? Vector3{0, -0.11f, 0} : Vector3{0, 0, -0.11f}; }

  // A kinematic body carrying a trigger of its own on a child (as a coin carries its ball).
  GameObject* Coin(Shape shape, Vector3 at) {
    GameObject* coin = Make("coin", at);
    coin->AddComponent<Rigidbody>()->SetKinematic(true);
    GameObject* zone = Make("zone", {}, coin);
    Collider* collider = nullptr;
    if (shape == Shape::Ball) {
      auto* ball = zone->AddComponent<SphereCollider>();
      ball->SetRadius(0.5f);
      collider = ball;
    } else {
      auto* box = zone->AddComponent<BoxCollider>();
      box->SetSize({1, 1, 1});
      collider = box;
    }
    collider->SetTrigger(true);
    zone->AddComponent<ContactLog>();
    return coin;
  }
};

TEST_P(StillTriggers, EnterOnceStayQuietAndLeaveAndComeBackWhenEitherSideMoves) {
  const Case c = GetParam();
  GameObject* mesh = MakeMesh(c.mesh);
  GameObject* coin = Coin(c.shape, Touching(c.mesh));
  auto* log = coin->transform()->GetChild(0)->gameObject()->GetComponent<ContactLog>();
  auto* body = coin->GetComponent<Rigidbody>();
  const auto counts = [&] { return std::vector<int>{log->Count(Kind::TriggerEnter), log->Count(Kind::TriggerExit)}; };

  Steps(30);
  EXPECT_EQ(counts(), (std::vector<int>{1, 0}));
  ASSERT_NE(log->First(Kind::TriggerEnter), nullptr);
  EXPECT_EQ(log->First(Kind::TriggerEnter)->other, mesh->GetComponent<Collider>());

  // The body moves off and comes back (its trigger follows it in the step after the move, from the pose the
  // move has written to the transforms).
  body->MovePosition(Hovering(c.mesh));
  Steps(1);
  EXPECT_EQ(counts(), (std::vector<int>{1, 0}));
  Steps(1);
  EXPECT_EQ(counts(), (std::vector<int>{1, 1}));
  Steps(10);
  body->MovePosition(Touching(c.mesh));
  Steps(2);
  EXPECT_EQ(counts(), (std::vector<int>{2, 1}));
  Steps(10);
  EXPECT_EQ(counts(), (std::vector<int>{2, 1}));

  // The mesh is moved off the still body, and back.
  mesh->transform()->SetPosition(Lowered(c.mesh));
  Steps(1);
  EXPECT_EQ(counts(), (std::vector<int>{2, 2}));
  Steps(10);
  mesh->transform()->SetPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(counts(), (std::vector<int>{3, 2}));
  Steps(10);
  EXPECT_EQ(counts(), (std::vector<int>{3, 2}));
}

INSTANTIATE_TEST_SUITE_P(Meshes, StillTriggers,
                         ::testing::Values(Case{Mesh::Flat, Shape::Ball}, Case{Mesh::Flat, Shape::Box},
                                           Case{Mesh::Wall, Shape::Ball}, Case{Mesh::Wall, Shape::Box}));

TEST_F(PhysicsTest, KinematicBodyStandingStillHasNoSpeedAndAMovedOneHasTheMoves) {
  GameObject* go = Make("mover", {0, 5, 0});
  go->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  auto* body = go->AddComponent<Rigidbody>();
  body->SetKinematic(true);
  const float dt = static_cast<float>(kStep);
  for (int round = 0; round < 3; ++round) {
    Steps(5);  // standing still
    EXPECT_NEAR(body->velocity().magnitude(), 0, 1e-6f) << round;
    EXPECT_NEAR(body->angularVelocity().magnitude(), 0, 1e-4f) << round;
    body->MovePosition(body->position() + Vector3{0.5f, 0, 0});
    Steps(1);
    EXPECT_NEAR(body->velocity().x, 0.5f / dt, 1e-2f) << round;
    EXPECT_NEAR(go->transform()->position().x, 0.5f * static_cast<float>(round + 1), 1e-5f) << round;
  }
  Steps(1);
  EXPECT_NEAR(body->velocity().magnitude(), 0, 1e-6f);
}

}  // namespace
}  // namespace ovalon::test
