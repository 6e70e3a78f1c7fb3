// The player's controller and input: the target speed over a run, the mode-dependent handling, and what
// counts as steering (touches not over the interface, the mouse, the space bar).
#include <cmath>

#include "CarTestScene.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/UI.h"
#include "game/events/RunEvents.h"
#include "game/cars/ActiveSelectable.h"
#include "game/cars/PlayerHealth.h"
#include "game/core/PlayerInput.h"
#include "support/ModeTuning.h"

namespace ovalon::test {
namespace {

using Mode = GameplayManager::GameMode;
using State = GameplayManager::GameState;

// The interface covers the bottom 100 pixels of the screen.
class BottomBar : public UIHitTest {
 public:
  // The comparison is strict and y is counted up from the bottom edge, so a touch at (400, 50) is
  // over the interface and one at (400, 300) is not.
  bool IsOverUI(Vector2 p) const override { return p.y < 100; }
};

// Sets up one player's car whose controller reads scripted input, on an 800 by 600 screen, with a
// known speed range for each mode. Input, interface and tuning are members, so they outlive the
// body of each test but not the fixture.
class PlayerControllerTest : public CarTestScene {
 protected:
  void SetUp() override {
    CarTestScene::SetUp();
    Input::SetSource(&input);
    Input::SetMouseAsTouch(true);
    // The drag and pinch test depends on this width: its results are pixel distances divided by
    // 800.
    Screen::SetSize(800, 600);
    car = Car("player", {});
    controller = car->gameObject()->AddComponent<PlayerController>();
    // The two numbers are the speeds at the start and at the end of the climb, here 20 rising to
    // 40.
    modes.Speeds(GameMode::Ovalon, 20, 40);
    modes.Speeds(GameMode::Dustara, 10, 30);
    modes.Speeds(GameMode::Mirrex, 25, 45);
    controller->SetInstance();
    // Replaces the lookup in the scene with the bar above; the test that builds a real canvas sets
    // this back to null first.
    PlayerInput::SetUIHitTest(&bar);
  }
  void TearDown() override {
    // The source is a member of this fixture, so the global pointer has to be cleared before the
    // fixture is destroyed.
    Input::SetSource(nullptr);
    CarTestScene::TearDown();
  }
  // Lets the next frame latch what the script queued.
  static void Latch() { Input::Latch(); }

  ModeTuning modes;
  ScriptedInput input;
  BottomBar bar;
  CarPhysics* car = nullptr;
  PlayerController* controller = nullptr;
};

// The target speed rises linearly for 240 seconds and then holds. For Ovalon at 120 s that is 20 +
// (40 - 20) x 120 / 240 = 30, and at 600 s it is still 40.
TEST_F(PlayerControllerTest, TargetSpeedClimbsOverFourMinutesOfPlay) {
  struct Case {
    Mode mode;
    State state;
    float at0, at120, at240, at600;
  } cases[] = {
      {Mode::Ovalon, State::Playing, 20, 30, 40, 40},
      {Mode::Dustara, State::Playing, 10, 20, 30, 30},
      {Mode::Mirrex, State::Playing, 25, 35, 45, 45},
      // Outside a run Mirrex uses the paved range.
      {Mode::Mirrex, State::MainMenu, 20, 30, 40, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GameplayManager::ModeName(c.mode));
    RunState::SetMode(c.mode);
    RunState::SetState(c.state);
    const float times[] = {0, 120, 240, 600};
    const float expected[] = {c.at0, c.at120, c.at240, c.at600};
    for (int i = 0; i < 4; ++i) {
      // The clock is written directly, so each point of the curve is read without stepping through
      // minutes of play.
      controller->runTime = times[i];
      EXPECT_FLOAT_EQ(controller->speed(), expected[i]) << times[i] << " s";
    }
  }
}

TEST_F(PlayerControllerTest, HandlingFollowsTheMode) {
  RunState::SetState(State::Playing);
  RunState::SetMode(Mode::Dustara);
  EXPECT_FLOAT_EQ(controller->baseGrip(), 5);
  EXPECT_FLOAT_EQ(controller->downforceGrip(), 0.25f);
  EXPECT_FLOAT_EQ(controller->rotationScalingFactor(), 0.045f);
  // The two paved modes share their base grip and rotation factor and differ only in downforce
  // grip, which is why that is the one value carried by the loop.
  for (auto [m, downforce] : {std::pair{Mode::Ovalon, 0.8f}, std::pair{Mode::Mirrex, 1.0f}}) {
    RunState::SetMode(m);
    EXPECT_FLOAT_EQ(controller->baseGrip(), 20);
    EXPECT_FLOAT_EQ(controller->downforceGrip(), downforce);
    EXPECT_FLOAT_EQ(controller->rotationScalingFactor(), 0.03f);
  }
}

// A step lasts 0.02 s, so 50 steps are one second. The same 50 steps are run in the countdown,
// where the clock must stay at exactly zero, and after it, where it must reach 1.
TEST_F(PlayerControllerTest, TheRunClockRunsFromGoAndStartsOverWithANewRun) {
  Ground();
  GameObject* ui = scene()->CreateGameObject("run ui");
  auto* gm = scene()->CreateGameObject("flow")->AddComponent<GameplayManager>();
  gm->SetInstance();
  gm->RunUI = ui;
  RunState::SetState(State::Playing);
  RunState::SetPhase(RunPhase::Countdown);
  Steps(50);
  EXPECT_EQ(controller->runTime, 0.0f);
  RunState::SetPhase(RunPhase::Racing);  // "Go!"
  Steps(50);
  EXPECT_NEAR(controller->runTime, 1.0f, 1e-4f);
  // Initialize is what begins a new run for the controller, so it has to put the clock back;
  // otherwise the next run would start at the speed the last one had reached.
  controller->Initialize();
  EXPECT_EQ(controller->runTime, 0.0f);
}

TEST_F(PlayerControllerTest, InitializeMakesTheCarThePlayersAtMinimumSpeed) {
  // Turned by 90 degrees about the vertical, the car faces +x. The minimum speed of 20 must
  // therefore appear in x and not in z, which shows that it is applied along the car's own forward
  // axis.
  car->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  controller->Initialize();
  EXPECT_EQ(TrackManager::playerTransform, car->transform());
  EXPECT_EQ(controller->m_carPhysics, car);
  const Vector3 v = car->attachedRigidbody->velocity();
  EXPECT_NEAR(v.x, 20.0f, 1e-4f);
  EXPECT_NEAR(v.z, 0.0f, 1e-4f);
}

// After every step it drives, the controller tells the run's events how the player's car went.
TEST_F(PlayerControllerTest, EachDrivenStepIsReportedWithTheCarsState) {
  struct Heard : RunEventListener {
    std::vector<PlayerStepped> heard;
    void On(const PlayerStepped& e) override { heard.push_back(e); }
  } steps;
  controller->Initialize();
  Steps(1);  // started: it drives from the next step on
  // Subscribing after the first step keeps the starting step out of the count, so five more steps
  // give exactly five reports.
  RunEvents::Subscribe(&steps);
  Steps(5);
  ASSERT_EQ(steps.heard.size(), 5u);
  const PlayerStepped& last = steps.heard.back();
  // The speed as the car left its driving step (the physics step after it changes it a little).
  EXPECT_NEAR(last.speed, car->attachedRigidbody->velocity().magnitude(), 0.05f);
  // The car was launched at 20, so this bound only rules out a report of zero or of some unrelated
  // value, and leaves room for the car to slow down.
  EXPECT_GT(last.speed, 15.0f);
  EXPECT_EQ(last.grounded, car->isGrounded());
  EXPECT_EQ(last.oily, car->oilAmount > 0);
  controller->SetEnabled(false);  // the AI drives: not the player's step
  Steps(5);
  EXPECT_EQ(steps.heard.size(), 5u);
  // The listener is a local of this test, so it must be taken off the list before it goes out of
  // scope.
  RunEvents::Unsubscribe(&steps);
}

// Steering is a single command: whatever counts as a press gives -1 wherever it lands on the
// track, and Mirrex turns the sign round. The table holds the value for the other direction of
// driving, Ovalon's.
TEST_F(PlayerControllerTest, WhatSteers) {
  controller->Initialize();
  struct Case {
    const char* name;
    void (*press)(ScriptedInput&);
    float steer;
  } cases[] = {
      {"nothing", [](ScriptedInput&) {}, 0},
      {"a touch on the track", [](ScriptedInput& in) { in.TouchDown(1, {400, 300}); }, -1},
      {"a touch on a button", [](ScriptedInput& in) { in.TouchDown(1, {400, 50}); }, 0},
      {"a button and a second finger elsewhere",
       [](ScriptedInput& in) {
         // The first finger is inside the bar and the second is above it. One finger off the
         // interface is enough to steer, so a press on a button must not mask the other.
         in.TouchDown(1, {400, 50});
         in.TouchDown(2, {200, 400});
       },
       -1},
      {"the space bar", [](ScriptedInput& in) { in.PressKey(Key::Space); }, -1},
      {"the mouse button", [](ScriptedInput& in) { in.MouseMove({300, 300}); in.MouseButton(0, true); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.press(input);
    // Presses are only queued by the script; without this the controller would still read the
    // previous frame's input.
    Latch();
    for (Mode m : {Mode::Ovalon, Mode::Mirrex}) {
      RunState::SetMode(m);
      // For the cases with no steering the negation gives -0, which compares equal to 0, so they
      // need no separate treatment.
      EXPECT_EQ(controller->CurrentSteer(), m == Mode::Mirrex ? -c.steer : c.steer);
      // A wreck cancels steering even while the press is held. The flag is cleared again so that
      // the next mode starts with a car that can steer.
      car->isWrecked = true;
      EXPECT_EQ(controller->CurrentSteer(), 0.0f);
      car->isWrecked = false;
    }
    RunState::SetMode(Mode::Ovalon);
    // Let go of everything.
    input.TouchUp(1, {0, 0});
    // Everything is released whatever the case pressed, so for most rows some of these releases
    // have no press before them. The check after the latch then proves that nothing leaks into the
    // next row.
    input.TouchUp(2, {0, 0});
    input.ReleaseKey(Key::Space);
    input.MouseButton(0, false);
    Latch();
    EXPECT_EQ(controller->CurrentSteer(), 0.0f);
  }
}

// Uses a real canvas and raycaster in place of the fixture's bar, to cover the path on which the
// controller finds the interface in the scene by itself.
TEST_F(PlayerControllerTest, ATouchOnTheSceneInterfaceDoesNotSteer) {
  PlayerInput::SetUIHitTest(nullptr);
  Canvas::SetScreenSize(800, 600);
  GameObject* canvas = CreateUIObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<GraphicRaycaster>();
  GameObject* button = CreateUIObject("Pause", canvas);
  auto* rect = button->GetComponent<RectTransform>();
  // Anchors, pivot and position at the origin make the button cover x from 0 to 200 and y from 0
  // to 100. The touch at (50, 50) is inside it and the one at (500, 400) is outside.
  rect->SetAnchors({0, 0}, {0, 0});
  rect->SetPivot({0, 0});
  rect->SetAnchoredPosition({0, 0});
  rect->SetSizeDelta({200, 100});
  button->AddComponent<Image>();
  button->AddComponent<ActiveSelectable>();
  scene()->CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  controller->Initialize();  // finds the scene's raycaster
  ASSERT_NE(PlayerInput::graphicRaycaster(), nullptr);
  Steps(1);
  input.TouchDown(1, {50, 50});
  Steps(1);
  EXPECT_EQ(controller->CurrentSteer(), 0.0f);
  // The held control is listed while the finger is down.
  EXPECT_EQ(PlayerInput::activeSelectables(), std::vector<GameObject*>{button});
  // The first finger is still holding the button here, so steering comes from the second one
  // alone.
  input.TouchDown(2, {500, 400});
  Steps(1);
  EXPECT_EQ(controller->CurrentSteer(), -1.0f);
  // Only the first finger is lifted. The list empties although the second is still down, because
  // that one never held a control.
  input.TouchUp(1, {50, 50});
  Steps(1);
  EXPECT_TRUE(PlayerInput::activeSelectables().empty());
}

// The fill is the share of health left, 0.5 of 2, or 0.25, and not the raw health value. Update is
// called directly, so no frame has to pass.
TEST_F(PlayerControllerTest, TheHealthBarShowsTheHealthLeft) {
  GameObject* canvas = CreateUIObject("Canvas");
  canvas->AddComponent<Canvas>();
  auto* bar = CreateUIObject("Health", canvas)->AddComponent<Image>();
  auto* health = car->gameObject()->AddComponent<PlayerHealth>();
  health->HealthBar = bar;
  health->maxHealth = 2;
  health->Health = 0.5f;
  health->Update();
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.25f);
  EXPECT_EQ(bar->color, health->healthBarColor);
}

TEST_F(PlayerControllerTest, EachStepSetsTheTargetSpeedUnlessSpeedControlIsOff) {
  Ground();
  controller->Initialize();
  // This must come after Initialize, which sets the clock to zero. Halfway through the climb from
  // 20 to 40 the target is 30.
  controller->runTime = 120;
  Steps(2);  // the controller drives from its first physics step after starting
  EXPECT_FLOAT_EQ(car->speed, 30);
  controller->controlSpeed = false;
  // A value below every mode's range, so any write by the controller during the next step would
  // show.
  car->speed = 7;
  Steps(1);
  EXPECT_FLOAT_EQ(car->speed, 7);
}

// Both passes use the same car, so each one puts back its pose, its velocity (through Initialize)
// and its spin before the key is pressed. Without that, the turn of the first pass would carry
// over into the second.
TEST_F(PlayerControllerTest, HoldingASpaceBarTurnsTheCarLeftAndInMirrexRight) {
  Ground();
  for (Mode m : {Mode::Ovalon, Mode::Mirrex}) {
    SCOPED_TRACE(GameplayManager::ModeName(m));
    RunState::SetMode(m);
    car->transform()->SetPositionAndRotation({0, 0.02f, 0}, Quaternion::identity());
    controller->Initialize();
    car->attachedRigidbody->SetAngularVelocity(Vector3::zero());
    input.PressKey(Key::Space);
    Steps(60);
    const float yaw = car->transform()->eulerAngles().y;
    // Euler angles are read in the range 0 to 360, so a left turn of 10 degrees arrives as 350.
    // Bringing it to -10 lets the sign tell left from right.
    const float signedYaw = yaw > 180 ? yaw - 360 : yaw;
    if (m == Mode::Mirrex) {
      EXPECT_GT(signedYaw, 5.0f);
    } else {
      EXPECT_LT(signedYaw, -5.0f);
    }
    input.ReleaseKey(Key::Space);
    // One step with the key up lets the release take effect before the next pass presses the key
    // again.
    Steps(1);
  }
}

// GetDragInput takes the previous position, finger count and distance from its caller and hands
// back the new ones. The caller must feed these into the next call, or every frame would look like
// the first of a gesture.
TEST_F(PlayerControllerTest, DragAndPinchInScreenWidths) {
  Vector2 t0;
  int count = 0;
  float distance = 0;
  auto read = [&]() {
    Vector2 n0;
    int nc = 0;
    float nd = 0;
    Vector3 r = PlayerInput::GetDragInput(t0, count, distance, n0, nc, nd);
    // Stored only after the call, so that the function compares this frame with the one before it.
    t0 = n0;
    count = nc;
    distance = nd;
    return r;
  };
  input.TouchDown(1, {400, 300});
  Latch();
  EXPECT_EQ(read(), Vector3::zero());  // first frame of the gesture
  input.TouchMove(1, {200, 500});
  Latch();
  Vector3 r = read();
  // The result is the old position minus the new one: (400 - 200) / 800 = 0.25. The vertical part
  // is (300 - 500) / 800 = -0.25, so it is divided by the width as well, not by the height of 600.
  EXPECT_FLOAT_EQ(r.x, 0.25f);   // moved left by a quarter of the width
  EXPECT_FLOAT_EQ(r.y, -0.25f);  // moved up
  // A second finger: the first frame of the pinch yields nothing, then the change of distance.
  input.TouchDown(2, {600, 500});
  Latch();
  EXPECT_EQ(read(), Vector3::zero());
  // The fingers are at x 200 and 600, so 400 / 800 = 0.5. The distance is recorded in this frame
  // although the result is zero, since the next frame needs it to compare with.
  EXPECT_FLOAT_EQ(distance, 0.5f);
  input.TouchMove(2, {680, 500});
  Latch();
  r = read();
  // The fingers are now 480 pixels apart, 0.6 of the width, which is 0.1 more than before. A pinch
  // reports only this change and no drag.
  EXPECT_FLOAT_EQ(r.z, 0.1f);
  EXPECT_EQ(r.x, 0.0f);
  // A touch on the interface stops the gesture.
  input.TouchMove(2, {680, 50});
  Latch();
  EXPECT_EQ(read(), Vector3::zero());
  // A count of zero makes the next valid touch the first frame of a new gesture, so there is no
  // jump from the old position.
  EXPECT_EQ(count, 0);
  // The first finger is still off the bar and is still reported, even though the second one has
  // stopped the gesture.
  EXPECT_EQ(PlayerInput::GetFirstTouch(), (Vector2{200, 500}));
}

// Pressing the same control twice lists it once, and one release is enough to remove it. Disabling
// a held control must remove it too, since it may get no release afterwards.
TEST_F(PlayerControllerTest, HeldControlsAreListedUntilReleasedOrDisabled) {
  auto* a = scene()->CreateGameObject("a")->AddComponent<ActiveSelectable>();
  auto* b = scene()->CreateGameObject("b")->AddComponent<ActiveSelectable>();
  a->OnPointerDown();
  a->OnPointerDown();
  b->OnPointerDown();
  EXPECT_EQ(PlayerInput::activeSelectables().size(), 2u);
  a->OnPointerUp();
  EXPECT_FALSE(a->isHeld());
  b->SetEnabled(false);
  EXPECT_TRUE(PlayerInput::activeSelectables().empty());
}

}  // namespace
}  // namespace ovalon::test
