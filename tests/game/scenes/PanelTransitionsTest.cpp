// The run's panels on the gameplay scene: the overlay leaves before the run-ended screen comes, the pause
// screen moves while the game's clock stands still, and no button or key does anything while a panel moves
// (and all of them do once it has arrived).
#include "SceneFixture.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "game/cars/PlayerHealth.h"
#include "game/data/GameData.h"
#include "game/menus/UITransition.h"
#include "game/menus/UITransitionGroup.h"
#include "game/scenes/CountdownText.h"
#include "game/scenes/RunScreens.h"
#include "game/scoring/GameplayCanvas.h"

namespace ovalon::test {
namespace {

class PanelTransitionsTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    LoadScene();
    GameObject* root = GameObject::Find("Canvas");
    ASSERT_TRUE(root);
    canvas = root->GetComponent<GameplayCanvas>();
    screens = root->GetComponent<RunScreens>();
    raycaster = root->GetComponent<GraphicRaycaster>();
    ASSERT_TRUE(canvas && screens && raycaster && screens->overlay && screens->pausePanel && screens->runEndedPanel);
    StartRunAndCountDown();
    Frames(0.5);  // the overlay has come in at "Go!"
    ASSERT_FALSE(raycaster->isInputHeld());
  }

  static RectTransform* Widget(const char* path) {
    Transform* t = GameObject::Find("Canvas")->transform()->Find(path);
    EXPECT_TRUE(t) << path;
    return t ? RectTransform::Of(t->gameObject()) : nullptr;
  }
  static Vector2 Centre(const char* path) {
    const Rect r = Widget(path)->worldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // A finger down and up where the widget is drawn now.
  void TapWidget(const char* path) {
    const Vector2 at = Centre(path);
    Touch(true, at);
    Engine::Frame(kDt);
    Touch(false, at);
    Engine::Frame(kDt);
  }
  void PressKey(Key key) {
    input.PressKey(key);
    Engine::Frame(kDt);
    input.ReleaseKey(key);
    Engine::Frame(kDt);
  }
  // Frames until the widget's own transition is nearly over: it is drawn (almost) where it rests, while its
  // panel still moves.
  void UntilNearlyArrived(const char* path) {
    const UITransition* t = Widget(path)->gameObject()->GetComponent<UITransition>();
    ASSERT_TRUE(t);
    for (int i = 0; i < 60 && t->TransitionProgress() < 0.85f; ++i) Engine::Frame(kDt);
    ASSERT_TRUE(t->isRunning());
  }
  bool Showing(int screen) const { return canvas->currentCanvas == screen; }
  // Frames until `screen` shows (at most `limit` seconds); the seconds it took.
  double Until(int screen, double limit = 2.0) {
    int frames = 0;
    while (!Showing(screen) && frames * kDt < limit) {
      Engine::Frame(kDt);
      ++frames;
    }
    EXPECT_TRUE(Showing(screen));
    return frames * kDt;
  }

  GameplayCanvas* canvas = nullptr;
  RunScreens* screens = nullptr;
  GraphicRaycaster* raycaster = nullptr;
};

TEST_F(PanelTransitionsTest, TheRunEndedScreenComesWhenTheOverlayHasLeftAndTakesPressesOnlyOnceItHasArrived) {
  const Rect bar = Widget("Gameplay/RunUI/HealthBar")->worldRect();
  const Rect cash = Widget("Gameplay/RunUI/CashPlate")->worldRect();
  PlayerHealth::instance->Wreck();
  ASSERT_EQ(RunState::state(), GM::GameState::Ended);
  // Half way, the overlay is on its way out to the edges, and the run screen still shows.
  Frames(UITransition::defaultTransitionTime / 2);
  EXPECT_TRUE(Showing(screens->gameplayScreen));
  EXPECT_TRUE(screens->overlay->isTransitioning());
  EXPECT_LT(Widget("Gameplay/RunUI/HealthBar")->worldRect().x, bar.x - 50);
  EXPECT_GT(Widget("Gameplay/RunUI/CashPlate")->worldRect().x, cash.x + 50);
  // It comes with the end of the overlay's exit, not a frame before, and the overlay is off the screen.
  const double waited = UITransition::defaultTransitionTime / 2 + Until(screens->runEndedScreen);
  EXPECT_NEAR(waited, UITransition::defaultTransitionTime, 1.5 * kDt);
  EXPECT_FALSE(screens->overlay->isTransitioning());
  EXPECT_LT(Widget("Gameplay/RunUI/HealthBar")->worldRect().xMax(), 0.0f);

  // The screen comes in: Race again, under the finger, and Enter do nothing yet.
  EXPECT_TRUE(raycaster->isInputHeld());
  UntilNearlyArrived("RunEnded/RaceAgain");
  TapWidget("RunEnded/RaceAgain");
  PressKey(Key::Enter);
  EXPECT_EQ(RunState::state(), GM::GameState::Ended);
  EXPECT_TRUE(Showing(screens->runEndedScreen));
  // Arrived: the canvas hears again and Race again leaves for a new run.
  Frames(0.2);
  EXPECT_FALSE(raycaster->isInputHeld());
  TapWidget("RunEnded/RaceAgain");
  Until(screens->gameplayScreen);
  EXPECT_EQ(RunState::state(), GM::GameState::Playing);
  EXPECT_FALSE(GM::isRunStarted()) << "the new run counts down";
}

TEST_F(PanelTransitionsTest, ThePauseScreenMovesWhileTheGameStandsStill) {
  TapWidget("Gameplay/RunUI/Pause");
  EXPECT_EQ(Time::timeScale(), 0.0f) << "the game stops at once, the overlay leaves over it";
  EXPECT_TRUE(Showing(screens->gameplayScreen));
  const double clock = Time::timeAsDouble();
  Until(screens->pauseScreen);

  // The title drops in from above to its place, frame by frame, at time scale 0.
  RectTransform* title = Widget("Pause/Title");
  const UITransition* drop = title->gameObject()->GetComponent<UITransition>();
  float previous = title->anchoredPosition().y;
  int moves = 0;
  while (drop->isRunning()) {
    // Resume, under the finger when nearly there, and Enter do nothing while the screen moves.
    if (drop->TransitionProgress() > 0.85f && moves < 100) {
      TapWidget("Pause/Resume");
      PressKey(Key::Enter);
      moves += 100;
    }
    Engine::Frame(kDt);
    const float y = title->anchoredPosition().y;
    if (y < previous) ++moves;
    previous = y;
    ASSERT_EQ(Time::timeScale(), 0.0f);
  }
  EXPECT_GT(moves, 100 + 5);
  EXPECT_EQ(title->anchoredPosition(), Vector2(0, 150));
  EXPECT_TRUE(Showing(screens->pauseScreen));
  EXPECT_FALSE(canvas->isCountingDown());
  EXPECT_EQ(Time::timeAsDouble(), clock);

  // Arrived: Resume leaves the pause, the overlay comes back in and the countdown runs, all still frozen.
  Frames(0.1);
  EXPECT_FALSE(raycaster->isInputHeld());
  TapWidget("Pause/Resume");
  Until(screens->gameplayScreen);
  EXPECT_TRUE(canvas->isCountingDown());
  EXPECT_TRUE(screens->overlay->isTransitioning());
  Frames(2.9);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(raycaster->isInputHeld());
  Frames(0.2);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_GT(Time::timeAsDouble(), clock);
}

// However the run's panels are left half way or taken another way, the canvas hears again and the screen the
// game is on shows, with the overlay back in its place when the run goes on.
TEST_F(PanelTransitionsTest, TheCanvasHearsAgainWhicheverWayThePanelsAreLeft) {
  struct Case {
    const char* what;
    bool racing;  // the run goes on afterwards
  };
  const Case cases[] = {{"wreck as the overlay comes in", false},
                        {"continue for cash", true},
                        {"menu from the pause", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const Rect bar = Widget("Gameplay/RunUI/HealthBar")->worldRect();
    const std::string what = c.what;
    int expected = screens->runEndedScreen;
    if (what == "wreck as the overlay comes in") {
      GM::instance->StartNewRun();
      Frames(4.05);  // just past "Go!"
      ASSERT_TRUE(screens->overlay->isTransitioning());
      PlayerHealth::instance->Wreck();
    } else if (what == "continue for cash") {
      GameData::AddCash(1000000);
      PlayerHealth::instance->Wreck();
      Frames(1.0);
      PressKey(Key::C);
      Frames(5.0);  // the screen leaves, the resume counts down, the overlay comes in at "Go!"
      expected = screens->gameplayScreen;
      EXPECT_TRUE(GM::isRunStarted());
    } else {
      PressKey(Key::Escape);
      Frames(1.0);
      ASSERT_TRUE(Showing(screens->pauseScreen));
      PressKey(Key::Escape);
      expected = screens->mainMenuScreen;
    }
    Frames(1.0);
    EXPECT_TRUE(Showing(expected));
    EXPECT_FALSE(raycaster->isInputHeld());
    if (c.racing) {
      EXPECT_EQ(Widget("Gameplay/RunUI/HealthBar")->worldRect().x, bar.x);
    }
  }
}

}  // namespace
}  // namespace ovalon::test
