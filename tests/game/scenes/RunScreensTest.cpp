// The run screens on a small game-flow scene with the window's canvas connected to its managers: Race, the
// countdown, the pause and its way back, the wreck and the run-ended screen with its paid resume, and the
// ways back to the menu, each run paid out once.
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/core/GameFlowScene.h"
#include "game/data/GameData.h"
#include "game/data/NumberFormat.h"
#include "game/data/Statistics.h"
#include "game/flow/ResumeRunHelper.h"
#include "game/menus/UITransition.h"
#include "game/scenes/CountdownText.h"
#include "game/scenes/DisplayScore.h"
#include "game/scenes/GameMenu.h"
#include "game/scenes/RunScreens.h"
#include "game/scenes/SceneTuning.h"
#include "game/scoring/GameplayCanvas.h"
#include "game/scoring/ScoreManager.h"
#include "game/sponsors/Sponsors.h"
#include "support/AllocationCounter.h"
#include "support/RecordingDeal.h"
#include "support/RunEventListening.h"

namespace ovalon::test {
namespace {

class RunScreensTest : public GameFlowScene {
 protected:
  using GM = GameplayManager;
  enum Shown { kMenu = 0, kGameplay = 1, kPause = 2, kEnded = 3 };

  void AddExtras() override {
    ovalon::Screen::SetSize(1280, 720);
    score = Object("ScoreManager")->AddComponent<ScoreManager>();
    hub = Object("Sponsors")->AddComponent<Sponsors>();
    hub->SetDealSource([this]() -> SponsorBonus* { return &deal; });
    resume = Object("ResumeRunHelper")->AddComponent<ResumeRunHelper>();
    menu = GameMenu::Build(*scene(), GameTuning{});
    GameMenu::Connect(*scene(), menu);
  }
  void TearDown() override {
    AudioListener::pause = false;
    GameFlowScene::TearDown();
  }

  void Press(Key key) {
    input.pressed.push_back(key);
    Frames(1);
  }
  // Long enough for one panel to come or go (and a frame or two more).
  static void OnePanelMoved() { Seconds(UITransition::defaultTransitionTime + 0.06); }
  // One panel left and the next one came in.
  static void PanelsSettled() { Seconds(2 * UITransition::defaultTransitionTime + 0.1); }
  int ShownScreen() const { return menu.gameplayCanvas->currentCanvas; }
  std::string Countdown() const { return std::string(menu.countdown->shown()); }
  bool Frozen() const { return Time::timeScale() == 0.0f && AudioListener::pause; }
  // The summary as the run-ended screen shows it.
  std::string Summary() const { return menu.screens->summary->text; }
  // The summary of these numbers, with line breaks as the screen draws them.
  static std::string Expected(int runScore, int coins, int sponsor) {
    return DisplayScore::Summary("", "", true, runScore, coins, sponsor);
  }

  // Enter in the menu, then the countdown to "Go!".
  void RaceToGo() {
    Press(Key::Enter);
    ASSERT_EQ(ShownScreen(), kGameplay);
    Seconds(4.0);
    ASSERT_TRUE(GM::isRunStarted());
    OnePanelMoved();  // the overlay has come in
  }
  // Some coins and sponsor earnings, then the wreck; the run-ended screen follows once the overlay has left,
  // and comes in.
  void EarnAndWreck(int coins, int sponsor) {
    score->AddCoins(coins, "");
    deal.setEarnings(sponsor);
    health->Wreck();
    EXPECT_EQ(RunState::state(), GM::GameState::Ended);
    Seconds(UITransition::defaultTransitionTime - 0.1);
    EXPECT_EQ(ShownScreen(), kGameplay) << "the overlay leaves first";
    PanelsSettled();
    EXPECT_EQ(ShownScreen(), kEnded);
  }

  RecordingDeal deal;
  ScoreManager* score = nullptr;
  Sponsors* hub = nullptr;
  ResumeRunHelper* resume = nullptr;
  MenuObjects menu;
};

TEST_F(RunScreensTest, PauseIsRefusedUntilGoAndTheWayBackCountsDownWhileTheGameStandsStill) {
  EXPECT_EQ(ShownScreen(), kMenu);
  Press(Key::Enter);
  EXPECT_EQ(RunState::state(), GM::GameState::Playing);
  // Neither the keys nor the button pause the start countdown.
  Seconds(1.5);
  EXPECT_EQ(Countdown(), "3");
  Press(Key::Escape);
  Press(Key::P);
  EXPECT_FALSE(menu.screens->PauseRun());
  EXPECT_EQ(ShownScreen(), kGameplay);
  EXPECT_FALSE(menu.gameplayCanvas->isPaused);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  Seconds(2.5);
  ASSERT_TRUE(GM::isRunStarted());

  menu.pauseButton->Press();
  EXPECT_TRUE(Frozen()) << "at once, before the overlay has left";
  const float clock = Time::time();
  PanelsSettled();
  EXPECT_EQ(ShownScreen(), kPause);
  Seconds(5.0);
  EXPECT_EQ(Time::time(), clock);
  EXPECT_EQ(RunState::state(), GM::GameState::Playing);

  // Enter: the pause screen leaves, back on the gameplay screen, three real seconds still frozen, then the
  // run goes on.
  Press(Key::Enter);
  OnePanelMoved();
  EXPECT_EQ(ShownScreen(), kGameplay);
  EXPECT_EQ(std::string(menu.unpauseCountdown->shown()), "3");
  Seconds(2.9);
  EXPECT_TRUE(Frozen());
  EXPECT_EQ(std::string(menu.unpauseCountdown->shown()), "1");
  Seconds(0.2);
  EXPECT_EQ(std::string(menu.unpauseCountdown->shown()), "Go!");
  EXPECT_FALSE(Frozen());
  EXPECT_GT(Time::time(), clock);
}

// A pause late in the unpause countdown holds, though "Go!" comes while the overlay is still leaving.
TEST_F(RunScreensTest, APauseDuringTheUnpauseCountdownHolds) {
  RaceToGo();
  Press(Key::Escape);
  PanelsSettled();
  Press(Key::Enter);
  OnePanelMoved();
  ASSERT_TRUE(menu.gameplayCanvas->isCountingDown());
  Seconds(2.85);
  Press(Key::Escape);
  PanelsSettled();
  EXPECT_EQ(ShownScreen(), kPause);
  EXPECT_FALSE(menu.gameplayCanvas->isCountingDown());
  EXPECT_EQ(std::string(menu.unpauseCountdown->shown()), "");
  Seconds(2.0);
  EXPECT_TRUE(Frozen());
  EXPECT_TRUE(menu.gameplayCanvas->isPaused);
}

TEST_F(RunScreensTest, TheMenuFromThePauseEndsTheRunThroughTheFlowAndPaysItOnce) {
  GameData::AddCash(500);
  RaceToGo();
  score->AddCoins(40, "");
  deal.setEarnings(25);
  Press(Key::Escape);
  PanelsSettled();
  ASSERT_EQ(ShownScreen(), kPause);
  Press(Key::Escape);
  OnePanelMoved();
  EXPECT_EQ(ShownScreen(), kMenu);
  EXPECT_EQ(RunState::state(), GM::GameState::MainMenu);
  EXPECT_FALSE(Frozen()) << "the menu's clock runs";
  EXPECT_EQ(GameData::GetCash(), 500 + 40 + 25);
  EXPECT_EQ(Statistics::RacesComplete, 1);
  EXPECT_EQ(deal.Count("run-ended"), 1);
  EXPECT_FALSE(GM::playerActive());
  // Nothing more comes of it later, and the next run starts as the first did.
  Seconds(3.0);
  EXPECT_EQ(GameData::GetCash(), 565);
  EXPECT_EQ(deal.Count("run-ended"), 1);
  Press(Key::Enter);
  EXPECT_EQ(RunState::state(), GM::GameState::Playing);
  EXPECT_EQ(ShownScreen(), kGameplay);
}

TEST_F(RunScreensTest, TheRunEndedScreenSumsTheRunAndSellsOneResumeToAPlayerWhoCanPay) {
  RaceToGo();
  Seconds(2.0);
  EarnAndWreck(40, 25);
  const int runScore = score->ScoreInt();
  ASSERT_GT(runScore, 0);
  EXPECT_EQ(Summary(), Expected(runScore, 40, 25));
  EXPECT_TRUE(menu.highScore->activeSelf()) << "the first run beats an empty high score";
  EXPECT_TRUE(menu.resumeMenu->activeSelf());
  EXPECT_EQ(menu.resumePrice->text, "10,000");
  EXPECT_FALSE(menu.screens->PauseRun()) << "no pause on the run-ended screen";
  Press(Key::P);
  EXPECT_EQ(ShownScreen(), kEnded);

  // 65 in cash is the run's payout: the resume is not for sale, by key or by button.
  EXPECT_EQ(GameData::GetCash(), 65);
  Frames(1);
  EXPECT_FALSE(menu.resumeButton->interactable);
  Press(Key::C);
  menu.resumeButton->Press();
  EXPECT_EQ(RunState::state(), GM::GameState::Ended);
  EXPECT_EQ(GameData::GetCash(), 65);
  // The price plus the payout it takes back, one short: still not.
  GameData::AddCash(10000 - 1);
  Frames(1);
  EXPECT_FALSE(menu.resumeButton->interactable);
  GameData::AddCash(1);
  Frames(1);
  EXPECT_TRUE(menu.resumeButton->interactable);

  Press(Key::C);
  OnePanelMoved();
  EXPECT_EQ(GameData::GetCash(), 0) << "the price paid and the payout taken back";
  EXPECT_EQ(ShownScreen(), kGameplay);
  EXPECT_FALSE(resume->canResume);
  Seconds(4.1);
  EXPECT_EQ(RunState::state(), GM::GameState::Playing);
  EXPECT_EQ(Countdown(), "Go!");

  // The second wreck: the whole run is paid, no second resume is offered, and the menu pays nothing more.
  EarnAndWreck(10, 30);
  EXPECT_FALSE(menu.resumeMenu->activeSelf());
  EXPECT_EQ(GameData::GetCash(), 50 + 30);
  EXPECT_EQ(Summary(), Expected(score->ScoreInt(), 50, 30));
  Press(Key::Escape);
  OnePanelMoved();
  EXPECT_EQ(ShownScreen(), kMenu);
  EXPECT_EQ(RunState::state(), GM::GameState::MainMenu);
  EXPECT_EQ(GameData::GetCash(), 80);
  EXPECT_EQ(Statistics::RacesComplete, 1);
  EXPECT_EQ(deal.Count("run-ended"), 2) << "one for each wreck, none for the menu";
}

// The run-ended screen appears with everything already right: a Continue button the cash cannot pay for is
// disabled (and drawn so) from its first frame, and the laps it shows are the run's, however far the
// wrecked car rolls on.
TEST_F(RunScreensTest, TheRunEndedScreenAppearsWithTheRightContinueButtonAndTheRunsLaps) {
  RaceToGo();
  score->lap = 3;  // two laps completed
  score->AddCoins(40, "");
  health->Wreck();
  const Color disabled = menu.resumeButton->colors.disabledColor * menu.resumeButton->colors.colorMultiplier;
  bool checked = false;
  for (int i = 0; i < static_cast<int>((2 * UITransition::defaultTransitionTime + 0.5) / kStep); ++i) {
    // The car crosses the line again and again while it burns and while the screen shows.
    score->CheckLap(score->angleTarget);
    Frames(1);
    if (ShownScreen() != kEnded) continue;
    EXPECT_FALSE(menu.resumeButton->interactable);
    Graphic* g = menu.resumeButton->targetGraphic.get();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->tint(), disabled) << "no fade from the live look";
    EXPECT_EQ(menu.screens->laps->text, "Laps completed  2");
    checked = true;
  }
  EXPECT_TRUE(checked);
  EXPECT_EQ(score->lap, 3);
}

// The overlay numbers the lap under way all through the run (as the lap messages do), and the menu shows the
// selected mode's high score, the new one after a run that beat it.
TEST_F(RunScreensTest, TheOverlayShowsTheLapAndTheMenuTheModesHighScore) {
  Frames(1);
  EXPECT_EQ(menu.controller->highScoreLabel->text, "Ovalon best  0");
  RaceToGo();
  Frames(1);
  EXPECT_EQ(menu.lapText->text, "Lap 1");
  for (int lap : {2, 3, 12}) {
    score->lap = lap;
    Seconds(1.0);
    EXPECT_EQ(menu.lapText->text, "Lap " + std::to_string(lap));
  }
  score->SetBonus(1234, "");
  health->Wreck();
  PanelsSettled();
  Press(Key::Escape);
  OnePanelMoved();
  ASSERT_EQ(RunState::state(), GM::GameState::MainMenu);
  Frames(1);
  EXPECT_EQ(menu.controller->highScoreLabel->text, "Ovalon best  " + NumberFormat::N(static_cast<int64_t>(
                                                                           GameData::GetHighScore(GameMode::Ovalon))));
  EXPECT_GE(GameData::GetHighScore(GameMode::Ovalon), 1234);
  PanelsSettled();  // keys wait while the menu comes in
  Press(Key::Alpha2);
  Frames(1);
  EXPECT_EQ(menu.controller->highScoreLabel->text, "Dustara best  0");
}

TEST_F(RunScreensTest, RaceAgainStartsAFreshRunWithItsOwnResume) {
  RaceToGo();
  EarnAndWreck(40, 0);
  resume->SetCanResume();
  Press(Key::Enter);
  OnePanelMoved();
  EXPECT_EQ(ShownScreen(), kGameplay);
  EXPECT_EQ(RunState::state(), GM::GameState::Playing);
  EXPECT_TRUE(resume->canResume);
  EXPECT_EQ(score->coins, 0);
  EXPECT_FALSE(GM::isRunStarted()) << "the new run counts down";
  Seconds(4.0);
  EXPECT_TRUE(GM::isRunStarted());
  EXPECT_EQ(GameData::GetCash(), 40);
}

TEST_F(RunScreensTest, TheOverlayAndTheRunEndedScreenAllocateNothingOnceEveryTextHasBeenShown) {
  RaceToGo();
  // The fixture's event log writes strings; the game's own work is what is counted here.
  ListenToRunEvents(nullptr);
  // The AI keeps the car on the middle lane, out of harm's way, for the whole test.
  health->invincible = true;
  player->SetEnabled(false);
  ai->SetEnabled(true);
  // Bonuses of every kind the overlay shows, a few a second, with the cash and the score climbing.
  auto play = [this](double seconds) {
    const int frames = static_cast<int>(seconds / kStep + 0.5);
    for (int i = 0; i < frames; ++i) {
      if (i % 7 == 0) ScoreManager::OvertakeBonus();
      if (i % 23 == 0) ScoreManager::PitBonus();
      if (i % 31 == 0) score->AddCoins(1250, "Bonus Cash");
      if (i % 41 == 0) ScoreManager::PowerupBonus(i % 8);
      Frames(1);
    }
  };
  score->SetBonus(10000, "");
  play(20.0);
  ASSERT_GT(score->ScoreInt(), 10000) << "the score shows its thousands separator";
  ASSERT_TRUE(GM::isPlaying());
  {
    AllocationCounter::Scope scope;
    play(10.0);
    EXPECT_EQ(scope.count(), 0);
  }
  ASSERT_TRUE(GM::isPlaying()) << "a steady run all along";
  // The run-ended screen, once it has shown its summary.
  EarnAndWreck(10, 5);
  Seconds(0.5);
  AllocationCounter::Scope scope;
  Seconds(2.0);
  EXPECT_EQ(scope.count(), 0);
}

}  // namespace
}  // namespace ovalon::test
