// Rigid bodies: velocity changes at a point, centre of mass and inertia from the colliders, mass changes,
// kinematic moves, teleports through the transform, and bit-identical repeated runs.
#include "PhysicsTestSupport.h"

#include <cstring>

#include "engine/physics/internal/PhysicsSystem.h"

namespace ovalon::test {
namespace {

// R diag(I)^-1 R^T v: the inverse inertia tensor in world axes.
Vector3 InverseWorldInertia(Quaternion r, Vector3 inertia, Vector3 v) {
  Vector3 local = Quaternion::Inverse(r) * v;
  return r * Vector3(local.x / inertia.x, local.y / inertia.y, local.z / inertia.z);
}

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

struct KickCase {
  const char* what;
  Vector3 euler;   // body rotation
  Vector3 arm;     // push point relative to the centre of mass, body axes
  Vector3 change;  // velocity change, world axes
};

class VelocityChangeAtPoint : public PhysicsTest, public ::testing::WithParamInterface<KickCase> {};

TEST_P(VelocityChangeAtPoint, MatchesTheRigidBodyFormula) {
  const KickCase& c = GetParam();
  Physics::SetGravity(Vector3::zero());
  const Vector3 size{2, 1, 4};
  const float mass = 2;
  GameObject* car = Box("car", {3, 1, -2}, size, mass);
  car->transform()->SetRotation(Quaternion::Euler(c.euler));
  auto* body = car->GetComponent<Rigidbody>();
  body->SetAngularDrag(0);
  Physics::SyncTransforms();

  // Solid box: I = m (b^2 + c^2) / 12 about each axis.
  Vector3 inertia = Vector3(size.y * size.y + size.z * size.z, size.x * size.x + size.z * size.z,
                            size.x * size.x + size.y * size.y) * (mass / 12);
  ExpectNear(body->inertiaTensor(), inertia, 1e-5f, c.what);

  Quaternion r = Quaternion::Euler(c.euler);
  Vector3 com = body->worldCenterOfMass();
  Vector3 point = com + r * c.arm;
  body->AddForceAtPosition(c.change, point, ForceMode::VelocityChange);

  // Linear: the full change; angular: I^-1 (r x m dv).
  Vector3 expectedW = InverseWorldInertia(r, inertia, Vector3::Cross(point - com, c.change * mass));
  ExpectNear(body->velocity(), c.change, 1e-5f, c.what);
  ExpectNear(body->angularVelocity(), expectedW, 1e-5f, c.what);
  ExpectNear(body->GetPointVelocity(point), c.change + Vector3::Cross(expectedW, point - com), 1e-5f, c.what);

  // One step later the body has turned by w dt about the axis of w.
  Steps(1);
  float angle = expectedW.magnitude() * static_cast<float>(kStep) * 57.29578f;
  if (angle > 0) {
    Quaternion turned = Quaternion::AngleAxis(angle, expectedW.normalized()) * r;
    EXPECT_LT(Quaternion::Angle(car->transform()->rotation(), turned), 0.01f) << c.what;
  }
  ExpectNear(car->transform()->position(), Vector3(3, 1, -2) + c.change * static_cast<float>(kStep), 1e-4f, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VelocityChangeAtPoint,
    ::testing::Values(KickCase{"sideways at the nose yaws", {0, 0, 0}, {0, 0, 2}, {1, 0, 0}},
                      KickCase{"at the centre of mass: no turn", {0, 0, 0}, {0, 0, 0}, {0.5f, 0, -1}},
                      KickCase{"below the centre rolls (grip point)", {0, 0, 0}, {0, -0.4f, 0}, {-1, 0, 0}},
                      KickCase{"turned body uses its own axes", {0, 90, 0}, {0, 0, 2}, {0, 0, 1}},
                      KickCase{"tilted body, oblique push", {20, 35, -10}, {0.5f, -0.3f, 1.5f}, {0.3f, 0.2f, -0.6f}}));

TEST_F(PhysicsTest, CentreOfMassFollowsTheCollidersUntilSetByHand) {
  Physics::SetGravity(Vector3::zero());
  GameObject* car = Make("car", {10, 0, 0});
  auto* body = car->AddComponent<Rigidbody>();
  body->SetMass(3);
  Make("side", {1, 0, 0}, car)->AddComponent<BoxCollider>();
  ExpectNear(body->centerOfMass(), {1, 0, 0}, 1e-6f, "child box at +1 x");
  ExpectNear(body->worldCenterOfMass(), {11, 0, 0}, 1e-5f, "in the world");
  ExpectNear(body->inertiaTensor(), Vector3(1, 1, 1) * (3.0f / 6), 1e-5f, "one unit box about its centre");

  // A second, equal box at -1 x: the centre moves to the middle, the inertia gains the offsets.
  GameObject* other = Make("other", {-1, 0, 0}, car);
  other->AddComponent<BoxCollider>();
  ExpectNear(body->centerOfMass(), {0, 0, 0}, 1e-6f, "two boxes");
  ExpectNear(body->inertiaTensor(), Vector3(1.0f / 6, 1.0f / 6 + 1, 1.0f / 6 + 1) * 3, 1e-5f, "parallel axes");

  // Volume weighs: the second box grown to size 2 (volume 8): (1 * 1 + 8 * -1) / 9.
  other->GetComponent<BoxCollider>()->SetSize({2, 2, 2});
  ExpectNear(body->centerOfMass(), {-7.0f / 9, 0, 0}, 1e-5f, "volume-weighted");

  body->SetCenterOfMass({0, -0.5f, 0});
  other->SetActive(false);  // colliders changing no longer move a centre set by hand
  ExpectNear(body->centerOfMass(), {0, -0.5f, 0}, 1e-6f, "set by hand");
  ExpectNear(body->worldCenterOfMass(), {10, -0.5f, 0}, 1e-5f, "set by hand, in the world");
  // The shape stays where the collider is, wherever the centre of mass sits.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({11.2f, 5, 0.1f}, Vector3::down(), hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({9.2f, 5, 0.1f}, Vector3::down(), hit));
  // The transform does not move when the centre of mass does.
  Steps(2);
  ExpectNear(car->transform()->position(), {10, 0, 0}, 1e-5f, "transform kept");

  body->ResetCenterOfMass();
  ExpectNear(body->centerOfMass(), {1, 0, 0}, 1e-6f, "reset");
  body->SetInertiaTensor({5, 6, 7});
  ExpectNear(body->inertiaTensor(), {5, 6, 7}, 0, "inertia by hand");
  body->ResetInertiaTensor();
  ExpectNear(body->inertiaTensor(), Vector3(1, 1, 1) * (3.0f / 6), 1e-5f, "inertia reset");
}

TEST_F(PhysicsTest, MassChangeKeepsVelocityAndChangesTheResponse) {
  Physics::SetGravity(Vector3::zero());
  GameObject* car = Box("car", {0, 0, 0});  // collider first, body added to the live object after it
  auto* body = car->GetComponent<Rigidbody>();
  EXPECT_EQ(car->GetComponent<Collider>()->attachedRigidbody(), body);
  body->SetVelocity({2, 0, 0});
  Steps(1);
  Vector3 inertia = body->inertiaTensor();

  body->SetMass(100);  // the metal powerup
  ExpectNear(body->velocity(), {2, 0, 0}, 1e-6f, "velocity kept");
  ExpectNear(body->inertiaTensor(), inertia * 100, 1e-4f, "inertia scaled with the mass");
  body->AddForce({50, 0, 0}, ForceMode::Impulse);
  ExpectNear(body->velocity(), {2.5f, 0, 0}, 1e-5f, "impulse over the new mass");
  body->AddTorque({0, inertia.y * 100, 0}, ForceMode::Impulse);
  ExpectNear(body->angularVelocity(), {0, 1, 0}, 1e-4f, "torque impulse over the new inertia");
  Steps(1);
  EXPECT_NEAR(body->velocity().x, 2.5f, 1e-5f);

  // A heavy body barely notices a light one running into it.
  GameObject* light = Box("light", {-3, 0, 0});
  light->GetComponent<Rigidbody>()->SetVelocity({10, 0, 0});
  body->SetAngularVelocity(Vector3::zero());
  float before = body->velocity().x;
  Steps(30);
  EXPECT_GT(body->velocity().x, before);
  EXPECT_LT(body->velocity().x - before, 0.25f);
}

TEST_F(PhysicsTest, ConstraintsFreezeTheChosenAxes) {
  // Each body gets the same off-centre kick sideways and up, under gravity.
  struct Case {
    int constraints;
    bool falls, slides, turns;
  };
  const Case cases[] = {{RigidbodyConstraintsNone, true, true, true},
                        {FreezeRotation, true, true, false},
                        {FreezePositionY, false, true, true},
                        {FreezePositionX | FreezeRotationY, true, false, false}};
  for (const Case& c : cases) {
    Reset();
    GameObject* box = Box("box", {0, 10, 0}, {1, 1, 2});
    auto* body = box->GetComponent<Rigidbody>();
    body->SetConstraints(c.constraints);
    body->AddForceAtPosition({1, 0, 0}, body->worldCenterOfMass() + Vector3(0, 0, 1), ForceMode::VelocityChange);
    Steps(10);
    Vector3 p = box->transform()->position();
    EXPECT_EQ(p.y < 9.9f, c.falls) << c.constraints;
    EXPECT_EQ(p.x > 0.1f, c.slides) << c.constraints;
    EXPECT_EQ(Quaternion::Angle(box->transform()->rotation(), Quaternion::identity()) > 1, c.turns) << c.constraints;
  }
}

TEST_F(PhysicsTest, KinematicBodyFollowsMovePositionAndPushesDynamicBodies) {
  Physics::SetGravity(Vector3::zero());
  GameObject* pusher = Box("pusher", {0, 0, 0}, {1, 2, 2});
  auto* kinematic = pusher->GetComponent<Rigidbody>();
  kinematic->SetKinematic(true);
  GameObject* crate = Box("crate", {3, 0, 0});
  auto* log = crate->AddComponent<ContactLog>();

  for (int i = 1; i <= 60; ++i) {
    kinematic->MovePosition({0.1f * i, 0, 0});
    kinematic->MoveRotation(Quaternion::Euler(0, 0.5f * i, 0));
    Steps(1);
    ASSERT_NEAR(pusher->transform()->position().x, 0.1f * i, 1e-5f);
  }
  EXPECT_LT(Quaternion::Angle(pusher->transform()->rotation(), Quaternion::Euler(0, 30, 0)), 1e-3f);
  EXPECT_NEAR(kinematic->velocity().x, 0.1f / static_cast<float>(kStep), 1e-3f);
  EXPECT_EQ(log->Count(ContactLog::Kind::Enter), 1);
  EXPECT_GT(crate->GetComponent<Rigidbody>()->velocity().x, 4.0f);  // shoved ahead at the pusher's 5 m/s
  EXPECT_GT(crate->transform()->position().x, 6.0f);
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
  Ground();
  GameObject* car = Box("car", {0, 0.5f, 0});
  auto* body = car->GetComponent<Rigidbody>();
  Steps(10);
  car->transform()->SetPositionAndRotation({5, 3, 5}, Quaternion::Euler(0, 45, 0));
  body->SetVelocity({1, 0, 0});
  ExpectNear(body->position(), {0, 0.5f, 0}, 0.01f, "physics still at the old pose before the step");
  Steps(1);
  Vector3 p = car->transform()->position();
  EXPECT_NEAR(p.x, 5 + 0.02f, 1e-4f);
  EXPECT_NEAR(p.z, 5, 1e-4f);
  EXPECT_LT(p.y, 3.0f);  // falling from there
  EXPECT_LT(Quaternion::Angle(car->transform()->rotation(), Quaternion::Euler(0, 45, 0)), 0.01f);
  EXPECT_NEAR(body->velocity().x, 1, 1e-4f);
}

TEST_F(PhysicsTest, UnloadingASceneTakesItsObjectsOutOfTheWorld) {
  Scene* menu = scene();
  Ground(0, 10, 2);
  Scene* race = SceneManager::CreateScene("race");
  GameObject* track = race->CreateGameObject("track");
  track->transform()->SetPosition({100, 0, 0});
  track->AddComponent<BoxCollider>()->SetSize({10, 1, 10});
  GameObject* car = race->CreateGameObject("car");
  car->transform()->SetPosition({100, 1, 0});
  car->AddComponent<BoxCollider>();
  car->AddComponent<Rigidbody>();
  Steps(30);
  EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), 10));

  SceneManager::UnloadScene(menu);
  Steps(30);
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down(), 10));
  EXPECT_NEAR(car->transform()->position().y, 1, 0.01f);  // the race scene goes on

  SceneManager::UnloadScene(race);
  Steps(1);
  EXPECT_FALSE(PhysicsSystem::Get().hasWorld());  // nothing left: the world is gone
}

// Twelve boxes tumbling onto the ground and each other, with spin and a kinematic sweeper.
std::vector<float> RunPile(PhysicsTest& t) {
  t.Ground(0, 20, 6, 0);
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 12; ++i) {
    GameObject* b = t.Box("b" + std::to_string(i), {0.37f * (i % 3), 1 + 1.3f * i, 0.21f * (i % 4)},
                             {1, 0.6f + 0.1f * (i % 3), 1.4f}, 1 + i % 2);
    b->transform()->SetRotation(Quaternion::Euler(7.0f * i, 13.0f * i, 3.0f * i));
    b->GetComponent<Rigidbody>()->SetAngularVelocity({0.3f * i, 0.1f, -0.2f});
    boxes.push_back(b);
  }
  GameObject* sweeper = t.Box("sweeper", {-6, 0.5f, 0}, {0.5f, 1, 8}, 1);
  sweeper->GetComponent<Rigidbody>()->SetKinematic(true);
  std::vector<float> poses;
  for (int step = 0; step < 200; ++step) {
    sweeper->GetComponent<Rigidbody>()->MovePosition({-6 + 0.04f * step, 0.5f, 0});
    Engine::Frame(0.02);
  }
  for (GameObject* b : boxes) {
    Vector3 p = b->transform()->position();
    Quaternion q = b->transform()->rotation();
    poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return poses;
}

using Determinism = PhysicsTest;

TEST_F(Determinism, TwoRunsOfTheSameSceneGiveBitIdenticalPoses) {
  std::vector<float> first = RunPile(*this);
  Reset();
  // Something else ran in between (as the menu scene runs before a race).
  Ground(3, 5, 2, 0);
  for (int i = 0; i < 5; ++i) Box("other", {0.5f * i, 5.0f + i, 0});
  Steps(20);
  Reset();
  std::vector<float> second = RunPile(*this);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // The pile did move: not a trivially still scene.
  EXPECT_NE(first[1], 1.0f);
}

}  // namespace
}  // namespace ovalon::test
