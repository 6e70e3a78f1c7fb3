// The run screens' canvas: one screen at a time, the ticker title per screen, the pause and the counted-down
// unpause in real time, and the automatic pause when the application goes to the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/flow/GameplayManager.h"
#include "game/flow/SingletonManager.h"
#include "game/scoring/GameplayCanvas.h"

namespace ovalon::test {
namespace {

using GM = GameplayManager;

// The tests put a canvas with four bare screens into an empty scene and hand it a recorder as both
// countdown label and ticker title. Calls on the canvas and frames of fixed length drive it; the
// results are read from the active screens, the recorder's lists and the global time scale and
// audio pause. Those two globals outlive a scene, so the fixture resets them before and after each
// test. A run is only imitated, by setting its state and switching its overlay on.
class Recorder : public CountdownLabel, public TickerTitle {
 public:
  void Show(std::string_view text) override {
    shown.emplace_back(text);
    visible = true;
  }
  // Hiding keeps the labels shown so far, so a test can compare the whole history after the
  // countdown is gone.
  void Hide() override { visible = false; }
  void SetTitle(std::string_view text, Color color) override {
    titles.emplace_back(text);
    colors.push_back(color);
  }
  void SetTitleByGameMode(Color color) override {
    // The marker tells a request for the mode's title from a title passed as text.
    titles.emplace_back("(mode)");
    colors.push_back(color);
  }
  std::vector<std::string> shown, titles;
  std::vector<Color> colors;
  bool visible = false;
};

class GameplayCanvasTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.02;
  enum Screen { kMenu = 0, kGameplay = 1, kPause = 2, kEnded = 3 };

  void SetUp() override {
    Reset();
    Scene* s = SceneManager::CreateScene("canvas");
    SceneManager::SetActiveScene(s);
    s->CreateGameObject("Managers")->AddComponent<SingletonManager>();
    flow = s->CreateGameObject("GameplayManager")->AddComponent<GameplayManager>();
    runUI = s->CreateGameObject("RunUI");
    runUI->SetActive(false);
    flow->RunUI = runUI;
    canvas = s->CreateGameObject("Canvas")->AddComponent<GameplayCanvas>();
    const char* names[] = {"MainMenu", "Gameplay", "Pause", "RunEnded"};
    // The order of the names has to match the Screen enum, because the tests address the screens
    // by these indices.
    for (const char* name : names)
      canvas->menus.push_back({s->CreateGameObject(name, canvas->transform()), "", Color::white()});
    canvas->menus[kPause].title = "Paused";
    canvas->menus[kPause].titleColor = Color::yellow();
    canvas->gameplayIndicies = {kGameplay};
    canvas->pausedCanvas = kPause;
    canvas->UnpauseText = &recorder;
    canvas->ticker = &recorder;
    // The screens and links are complete before this first frame, after which the canvas is
    // expected to show its first screen and know the names.
    Frames(1);
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    Engine::Reset();
    Time::SetTimeScale(1.0f);
    AudioListener::pause = false;
  }
  static void Frames(int n) { Engine::RunFrames(n, kDt); }
  // Adding 0.5 rounds to the nearest frame: 1.5 s is 75 frames even if the division comes out just
  // below 75.
  static void Seconds(double s) { Frames(static_cast<int>(s / kDt + 0.5)); }

  // The screens on show, by index.
  std::vector<int> Shown() const {
    std::vector<int> out;
    for (size_t j = 0; j < canvas->menus.size(); ++j)
      if (canvas->menus[j].gameObject->activeSelf()) out.push_back(static_cast<int>(j));
    return out;
  }
  // A pause has to stop both the clock and the sound; one alone does not count.
  bool Frozen() const { return Time::timeScale() == 0.0f && AudioListener::pause; }

  // A run past "Go!" on the gameplay screen.
  void RunStarted() {
    RunState::SetState(GM::GameState::Playing);
    runUI->SetActive(true);
    canvas->ActivateCanvas(kGameplay);
  }

  Recorder recorder;
  GameplayManager* flow = nullptr;
  GameObject* runUI = nullptr;
  GameplayCanvas* canvas = nullptr;
};

TEST_F(GameplayCanvasTest, ShowsExactlyOneScreenAndTitlesTheTickerForIt) {
  EXPECT_EQ(Shown(), std::vector<int>{kMenu}) << "the first screen only at start";
  EXPECT_EQ(canvas->NameToIndex.at("RunEnded"), kEnded);
  canvas->ActivateCanvasByName("Pause");
  EXPECT_EQ(Shown(), std::vector<int>{kPause});
  EXPECT_EQ(canvas->currentCanvas, kPause);
  canvas->ActivateCanvas(kEnded);
  EXPECT_EQ(Shown(), std::vector<int>{kEnded});
  // An unknown screen changes nothing.
  canvas->ActivateCanvas(7);
  canvas->ActivateCanvasByName("Garage");
  EXPECT_EQ(Shown(), std::vector<int>{kEnded});
  EXPECT_EQ(canvas->currentCanvas, kEnded);
  // A screen without a title of its own shows the game mode's.
  const std::vector<std::string> titles{"(mode)", "Paused", "(mode)"};
  // Three titles for five calls and the start: the start, "Pause" and the ended screen give one
  // each, the two unknown screens none.
  EXPECT_EQ(recorder.titles, titles);
  EXPECT_EQ(recorder.colors[1], Color::yellow());
}

TEST_F(GameplayCanvasTest, UnpauseCountsDownInRealTimeWhileTheGameStandsStill) {
  RunStarted();
  canvas->Unpause();
  EXPECT_TRUE(recorder.shown.empty()) << "nothing to leave before a pause";
  canvas->Pause();
  EXPECT_TRUE(canvas->isPaused);
  EXPECT_TRUE(Frozen());
  canvas->Unpause();
  // The pause flag drops as soon as the countdown begins, while the game is still frozen, so the
  // flag alone does not say that the game runs.
  EXPECT_FALSE(canvas->isPaused);
  const float gameClock = Time::time();
  // "3" at once, then a label a second, and the clock runs again at "Go!".
  const std::vector<std::vector<std::string>> expected{{"3"}, {"3", "2"}, {"3", "2", "1"}};
  // Each pass checks first and then waits a second, so "3" is expected with no time passed, and
  // "Go!" after the third wait.
  for (const auto& labels : expected) {
    EXPECT_EQ(recorder.shown, labels);
    EXPECT_TRUE(Frozen());
    EXPECT_EQ(Time::time(), gameClock) << "the game clock stands still";
    Seconds(1.0);
  }
  EXPECT_EQ(recorder.shown.back(), "Go!");
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(AudioListener::pause);
}

TEST_F(GameplayCanvasTest, ShowingAScreenStopsTheUnpauseCountdown) {
  RunStarted();
  canvas->Pause();
  canvas->Unpause();
  // At 1.5 s "3" and "2" have been shown and "1" is due at 2 s. The later wait runs to 4.5 s, past
  // the moment "Go!" would have come.
  Seconds(1.5);
  canvas->ActivateCanvas(kMenu);
  EXPECT_FALSE(recorder.visible);
  EXPECT_FALSE(canvas->isCountingDown());
  Seconds(3.0);
  EXPECT_EQ(recorder.shown, (std::vector<std::string>{"3", "2"})) << "no \"1\" nor \"Go!\" after the screen change";
  EXPECT_EQ(Time::timeScale(), 0.0f) << "the countdown did not unpause";
  // With the countdown stopped the game stays frozen until something unpauses it, here at once and
  // without labels.
  canvas->UnpauseInstantly();
  EXPECT_TRUE(!Frozen() && !canvas->isPaused);
}

// Only the first case pauses. The start countdown, the other screen and the forbidden pause each
// differ from it in a single condition, which shows that each condition is needed by itself.
TEST_F(GameplayCanvasTest, TheBackgroundPausesOnlyAStartedRunOnTheGameplayScreen) {
  struct Case {
    const char* what;
    GM::GameState state;
    bool overlay;  // the run's overlay is up: the countdown is over
    int screen;
    bool canPause;
    bool pauses;
  };
  const Case cases[] = {
      {"a started run", GM::GameState::Playing, true, kGameplay, true, true},
      {"the start countdown", GM::GameState::Playing, false, kGameplay, true, false},
      {"the run-ended screen", GM::GameState::Ended, true, kEnded, true, false},
      {"the resume countdown", GM::GameState::Ended, false, kGameplay, true, false},
      {"another screen during a run", GM::GameState::Playing, true, kMenu, true, false},
      {"automatic pause not allowed", GM::GameState::Playing, true, kGameplay, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunState::SetState(c.state);
    // The phase follows the overlay, so the two signs that a countdown is over agree in each case.
    RunState::SetPhase(c.overlay ? RunPhase::Racing : RunPhase::Countdown);
    runUI->SetActive(c.overlay);
    canvas->canPause = c.canPause;
    canvas->ActivateCanvas(c.screen);
    Application::NotifyPause(true);
    EXPECT_EQ(canvas->isPaused, c.pauses);
    EXPECT_EQ(Frozen(), c.pauses);
    // Without a pause the screen that was up has to stay up.
    EXPECT_EQ(Shown(), std::vector<int>{c.pauses ? int{kPause} : c.screen});
    // Coming back does not resume by itself.
    Application::NotifyPause(false);
    EXPECT_EQ(canvas->isPaused, c.pauses);
    // Lifts the pause, which would otherwise carry over into the next case.
    canvas->UnpauseInstantly();
  }
}

}  // namespace
}  // namespace ovalon::test
