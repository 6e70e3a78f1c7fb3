/*
 * Drives the camera rigs with scripted fingers and hand-placed cars and checks where each view
 * ends up. Touches are queued on a ScriptedInput, which serves as the global input source during a
 * test, and the rigs react to them when the engine runs a frame. The orbit tests read back angle,
 * zoom and field of view; the chase tests move a car round a test oval and compare the view with a
 * direction worked out from the ellipse. The last test follows the static current camera as rigs
 * are switched on, off and destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestOval.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/core/TrackManager.h"
#include "game/flow/GameplayManager.h"
#include "game/presentation/ActionCamera.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/PivotCam.h"

namespace ovalon::test {
namespace {

using Mode = GameplayManager::GameMode;

class CameraRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Input::SetSource(&input);
    // The width is the unit for drags and pinches: at 1000 pixels, a move of 500 is half a screen.
    Screen::SetSize(1000, 600);
  }
  void TearDown() override {
    Engine::Reset();
    // The source points at a member of this fixture, which dies with the test, so the pointer must
    // be dropped here.
    Input::SetSource(nullptr);
  }
  static Scene* scene() { return SceneManager::GetActiveScene(); }
  static void Frames(int n = 1) { Engine::RunFrames(n, 1.0 / 60.0); }

  // A pivot with its camera on a child, orbiting `car`.
  PivotCam* MakeOrbit(Transform* car) {
    GameObject* rig = scene()->CreateGameObject("Orbit");
    // Built switched off, so that the target and the child camera are in place when the pivot is
    // enabled; enabling is what sets the starting view.
    rig->SetActive(false);
    GameObject* lens = scene()->CreateGameObject("Lens", rig->transform());
    lens->transform()->SetLocalPosition({0, 1.5f, -6});
    lens->AddComponent<Camera>();
    auto* pivot = rig->AddComponent<PivotCam>();
    pivot->target = car;
    rig->SetActive(true);
    return pivot;
  }
  // Drags one finger from x0 to x1 over `frames` frames at height y.
  void Drag(float x0, float x1, int frames, float y = 300) {
    input.TouchDown(1, {x0, y});
    Frames();
    for (int i = 1; i <= frames; ++i) {
      // The last step, i == frames, lands exactly on x1, so lifting the finger there adds no
      // further movement.
      input.TouchMove(1, {x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(frames), y});
      Frames();
    }
    input.TouchUp(1, {x1, y});
    Frames(2);  // the lifted finger is still listed in the frame it ends
  }
  // The orbit's horizontal angle about the car, in degrees from the car's forward.
  static float OrbitAngle(const PivotCam& pivot, const Transform& car) {
    Vector3 f = pivot.transform()->forward(), c = car.forward();
    float a = std::atan2(f.x, f.z) - std::atan2(c.x, c.z);
    // The difference of two atan2 angles can be negative or above 180 degrees; Repeat brings it
    // into 0 to 360, the range relativeRotation keeps.
    return Mathf::Repeat(a * Mathf::Rad2Deg, 360.0f);
  }

  ScriptedInput input;
};

TEST_F(CameraRigTest, EnablingTheOrbitAlwaysShowsTheCarFrom210DegreesUnzoomed) {
  GameObject* car = scene()->CreateGameObject("Car");
  car->transform()->SetPositionAndRotation({4, 0, -2}, Quaternion::Euler(0, 40, 0));
  PivotCam* pivot = MakeOrbit(car->transform());
  Camera* lens = pivot->GetComponentInChildren<Camera>();
  // The first round checks a new orbit, the second one that was left turned and zoomed. No frame
  // runs in between, so enabling alone must restore the values.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_FLOAT_EQ(pivot->relativeRotation, 210.0f);
    EXPECT_FLOAT_EQ(pivot->zoom, 0.0f);
    EXPECT_EQ(pivot->lastTouchCount, 0);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 70.0f);
    EXPECT_EQ(pivot->transform()->position(), Vector3(4, 0, -2));
    EXPECT_NEAR(OrbitAngle(*pivot, *car->transform()), 210.0f, 0.01f);
    EXPECT_NEAR(pivot->transform()->up().y, 1.0f, 1e-5f);
    // Turned and zoomed in the garage, then switched away and back.
    pivot->relativeRotation = 35.0f;
    pivot->zoom = 0.8f;
    pivot->lastTouchCount = 1;
    pivot->gameObject()->SetActive(false);
    pivot->gameObject()->SetActive(true);
  }
}

TEST_F(CameraRigTest, OneScreenWidthOfDragTurnsTheViewOnceRound) {
  GameObject* car = scene()->CreateGameObject("Car");
  PivotCam* pivot = MakeOrbit(car->transform());
  Frames();
  Drag(900, 400, 10);  // half the screen to the left: half a turn
  EXPECT_NEAR(pivot->relativeRotation, 30.0f, 0.01f);
  EXPECT_NEAR(OrbitAngle(*pivot, *car->transform()), 30.0f, 0.01f);
  // 30 - 180 = -150, which must wrap to 210. The drags take 10, 7 and 5 frames because the turn
  // may depend only on the distance, not on the number of steps.
  Drag(700, 200, 7);  // the other half: back where it started
  EXPECT_NEAR(pivot->relativeRotation, 210.0f, 0.01f);
  Drag(100, 350, 5);  // a quarter to the right turns the other way
  EXPECT_NEAR(pivot->relativeRotation, 300.0f, 0.01f);
  EXPECT_GE(pivot->relativeRotation, 0.0f);
  EXPECT_LT(pivot->relativeRotation, 360.0f);
}

TEST_F(CameraRigTest, PinchingZoomsTheFieldOfViewFrom70To40) {
  GameObject* car = scene()->CreateGameObject("Car");
  PivotCam* pivot = MakeOrbit(car->transform());
  Camera* lens = pivot->GetComponentInChildren<Camera>();
  input.TouchDown(1, {400, 300});
  input.TouchDown(2, {500, 300});
  // This frame sees both fingers down and fixes the starting gap of 100 pixels; only changes from
  // it count as zoom.
  Frames();
  input.TouchMove(2, {550, 300});  // the fingers part by 0.05 screen widths
  Frames();
  // The gap grew from 100 to 150 pixels, 0.05 widths, and zoom gains twice that, 0.1. The field of
  // view then loses a tenth of its 30 degree range: 70 - 3 = 67.
  EXPECT_NEAR(pivot->zoom, 0.1f, 1e-4f);
  EXPECT_NEAR(lens->fieldOfView, 67.0f, 1e-3f);
  input.TouchMove(2, {1000, 300});  // far apart: fully zoomed, clamped
  Frames();
  EXPECT_FLOAT_EQ(pivot->zoom, 1.0f);
  EXPECT_FLOAT_EQ(lens->fieldOfView, 40.0f);
  EXPECT_FLOAT_EQ(pivot->relativeRotation, 210.0f);  // a pinch does not turn
}

// Adds an oval, a car and a chase camera to the base fixture. The base set-up must run first,
// since it resets the engine whose scene these are built in.
class ChaseCameraTest : public CameraRigTest {
 protected:
  void SetUp() override {
    CameraRigTest::SetUp();
    track = MakeTestOval(*scene());
    car = scene()->CreateGameObject("Car")->transform();
    GameObject* rig = scene()->CreateGameObject("Chase");
    chase = rig->AddComponent<ActionCamera>();
    chase->target = car;
  }
  // The driving direction at p: along the middle lane's ellipse scaled to pass through p.
  Vector3 Tangent(Vector3 p, float direction) const {
    // Dividing by the radii gives the ellipse's own parameter rather than the plain angle, and
    // scaling p leaves it unchanged. At p = (100, 0, 0), t is 0 and the tangent is +z, or -z for
    // direction -1.
    float t = std::atan2(p.z / track->avgZRadius, p.x / track->avgXRadius);
    return Vector3{-track->avgXRadius * std::sin(t), 0, track->avgZRadius * std::cos(t)}.normalized() * direction;
  }
  TrackManager* track = nullptr;
  Transform* car = nullptr;
  ActionCamera* chase = nullptr;
};

TEST_F(ChaseCameraTest, LooksAlongTheTrackInTheDrivingDirectionOfEachMode) {
  struct Case {
    Mode mode;
    float direction;  // +1 towards rising theta
  };
  const Case modes[] = {{Mode::Ovalon, 1}, {Mode::Dustara, 1}, {Mode::Mirrex, -1}};
  const float thetas[] = {0.3f, 1.9f, 3.6f, 5.5f};
  for (const Case& c : modes) {
    RunState::SetMode(c.mode);
    for (float theta : thetas) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " theta " << theta);
      // On a lane three quarters out, sliding sideways: the car faces the outside of the oval.
      float xr = track->LerpXRadius(0.75f), zr = track->LerpZRadius(0.75f);
      Vector3 p = TrackManager::Evaluate(theta, xr, zr) + Vector3{0, 0.4f, 0};
      // The car's heading is far from the driving direction, so a camera that copied the car's
      // rotation would fail the check below.
      car->SetPositionAndRotation(p, Quaternion::LookRotation(Vector3{p.x, 0, p.z}));
      chase->AlignView();
      EXPECT_EQ(chase->transform()->position(), p);
      // A dot product of 0.9999 allows less than one degree of error. The tangent has no height,
      // so the view must also be level.
      EXPECT_GT(Vector3::Dot(chase->transform()->forward(), Tangent(p, c.direction)), 0.9999f);
      // And every frame after, wherever the car has got to.
      float later = theta + 0.05f * c.direction;
      Vector3 q = TrackManager::Evaluate(later, xr, zr);
      car->SetPosition(q);
      // One frame has to be enough: the position is compared exactly, so the camera may not lag
      // behind the car. The car keeps its old heading.
      Frames();
      EXPECT_EQ(chase->transform()->position(), q);
      EXPECT_GT(Vector3::Dot(chase->transform()->forward(), Tangent(q, c.direction)), 0.9999f);
    }
  }
}

TEST_F(ChaseCameraTest, KeepsTheLastTwoSteeringValuesAndFindsTheCarsBody) {
  chase->UpdateSteer(-1.0f);
  chase->UpdateSteer(-0.25f);
  EXPECT_FLOAT_EQ(chase->lastSteer, -1.0f);
  EXPECT_FLOAT_EQ(chase->currentSteer, -0.25f);
  // The body is added after the target was assigned in SetUp, so AlignView has to pick it up.
  auto* body = car->gameObject()->AddComponent<Rigidbody>();
  car->SetPosition(TrackManager::Evaluate(1.0f, 100, 60));
  chase->AlignView();
  EXPECT_EQ(chase->m_rigidbody, body);
  EXPECT_EQ(chase->m_transform, chase->transform());
}

TEST_F(CameraRigTest, TheCurrentCameraIsTheRigEnabledLast) {
  auto makeRig = [](const char* name) {
    GameObject* go = scene()->CreateGameObject(name);
    // Created switched off, so that adding the manager does not make it current and the test
    // decides the order of enabling.
    go->SetActive(false);
    go->AddComponent<Camera>();
    auto* manager = go->AddComponent<CameraManager>();
    return manager;
  };
  CameraManager* menu = makeRig("Menu");
  CameraManager* chase = makeRig("Gameplay");
  EXPECT_EQ(CameraManager::CurrentCamera(), nullptr);
  menu->gameObject()->SetActive(true);
  EXPECT_EQ(CameraManager::Current, menu);
  EXPECT_EQ(CameraManager::CurrentCamera(), menu->GetComponent<Camera>());
  chase->gameObject()->SetActive(true);
  // Switching off a rig that is no longer current must not disturb the one that is.
  menu->gameObject()->SetActive(false);
  EXPECT_EQ(CameraManager::CurrentCamera(), chase->GetComponent<Camera>());
  menu->gameObject()->SetActive(true);
  EXPECT_EQ(CameraManager::Current, menu);
  DestroyImmediate(menu->gameObject());
  // The gameplay rig is still switched on, but losing the current rig clears Current instead of
  // falling back to another.
  EXPECT_EQ(CameraManager::Current, nullptr);
}

}  // namespace
}  // namespace ovalon::test
