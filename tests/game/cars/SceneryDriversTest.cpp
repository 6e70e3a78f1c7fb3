// The small drivers and tools of the scenery: the wandering kinematic car and the velocity tool.
#include <cmath>

#include "CarTestScene.h"
#include "game/cars/RandomEllipseMovement.h"
#include "game/cars/SetVelocity.h"

namespace ovalon::test {
namespace {

using SceneryDriversTest = CarTestScene;

TEST_F(SceneryDriversTest, AWandererMovesAtItsSpeedAndTurnsNoFasterThanItsRate) {
  GameObject* go = scene()->CreateGameObject("wanderer");
  go->transform()->SetPosition({0, 2, 0});
  auto* w = go->AddComponent<RandomEllipseMovement>();
  w->maxXRadius = 60;
  w->maxZRadius = 40;
  w->speed = 8;
  w->rotationSpeed = 30;
  // Only the bounds can be checked, since the ellipse is picked at random.
  Steps(1);  // starts: placed on a random ellipse inside the maxima, at its own height
  const Vector3 start = go->transform()->position();
  EXPECT_FLOAT_EQ(start.y, 2.0f);
  // Dividing by the maximum radii makes the outermost ellipse a unit circle, so a point on a
  // smaller ellipse gives less than 1; the extra 0.01 absorbs rounding.
  EXPECT_LE(std::hypot(start.x / 60, start.z / 40), 1.01f);
  EXPECT_GT(w->routeChangeTime, Time::time() + 4.9f);
  EXPECT_LE(w->routeChangeTime, Time::time() + 20.0f);
  for (int i = 0; i < 600; ++i) {
    const Vector3 p0 = go->transform()->position();
    const Vector3 f0 = go->transform()->forward();
    Steps(1);
    const Vector3 p1 = go->transform()->position();
    const Vector3 f1 = go->transform()->forward();
    // At speed 8, a 0.02 s step covers 0.16 units. Checking each of the 600 steps (12 s) also
    // catches a jump at a route change.
    ASSERT_NEAR(Vector3::Distance(p0, p1), 8 * 0.02f, 1e-3f) << i;
    // The turn limit is 30 degrees per second, so 0.6 degrees per step.
    ASSERT_LE(Vector3::Angle(f0, f1), 30 * 0.02f + 1e-2f) << i;
    ASSERT_FLOAT_EQ(p1.y, 2.0f);
  }
}

TEST_F(SceneryDriversTest, TheVelocityToolSetsSavesAndRestores) {
  CarPhysics* car = Car("car", {1, 0, 2});
  car->SetEnabled(false);
  GameObject* go = car->gameObject();
  // A yaw of 90 degrees turns local +z into world +x, so the local velocity (0, 0, 5) must read
  // back as (5, 0, 0).
  go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  auto* tool = go->AddComponent<SetVelocity>();
  Rigidbody* rb = car->attachedRigidbody;
  tool->Velocity = {0, 0, 5};
  tool->InLocalSpace = true;
  tool->AngularVelocity = {0, 1, 0};
  tool->Set();
  EXPECT_NEAR(rb->velocity().x, 5, 1e-5f);  // forward is +x
  EXPECT_NEAR(rb->angularVelocity().y, 1, 1e-5f);
  tool->SavePosition();
  // Both position and heading are changed, so the restore has to bring back each of them, and it
  // must also clear the velocity that Set left.
  go->transform()->SetPositionAndRotation({9, 9, 9}, Quaternion::identity());
  tool->RestorePosition();
  EXPECT_EQ(rb->velocity(), Vector3::zero());
  EXPECT_NEAR(Vector3::Distance(go->transform()->position(), {1, 0, 2}), 0, 1e-5f);
  EXPECT_NEAR(go->transform()->forward().x, 1, 1e-5f);
  const Vector3 com = rb->centerOfMass();
  tool->CenterOfMass = {0, -0.25f, 0};
  // With Add the offset goes on top of the current centre; without it the value replaces the
  // centre, whatever the earlier call left.
  tool->Add = true;
  tool->SetCenterOfMass();
  EXPECT_NEAR(rb->centerOfMass().y, com.y - 0.25f, 1e-5f);
  tool->Add = false;
  tool->SetCenterOfMass();
  EXPECT_NEAR(rb->centerOfMass().y, -0.25f, 1e-5f);
  // Continuous mode sets the velocity every physics step.
  tool->InLocalSpace = false;
  // RestorePosition zeroed the velocity and Set is not called again, so a z velocity of 5 can only
  // come from continuous mode. It is along world z although the car faces +x.
  tool->ToggleContinuousMode();
  Steps(3);
  EXPECT_NEAR(rb->velocity().z, 5, 1e-3f);
}

}  // namespace
}  // namespace ovalon::test
