// A whole run through the game flow with the score, the event hub and the resume offer: the score and the
// multiplier at "Go!", the payout of the run's coins and sponsor earnings at the wreck, the paid resume
// (refused unless the cash covers price plus payout) and the payout again in full at the second wreck.
#include "engine/core/Log.h"
#include "game/data/RemoteHandler.h"
#include "game/data/Statistics.h"
#include "game/flow/ResumeRunHelper.h"
#include "game/scoring/ScoreManager.h"
#include "game/sponsors/Sponsors.h"
#include "support/RecordingDeal.h"
#include "tests/game/core/GameFlowScene.h"

namespace ovalon::test {
namespace {

using GM = GameplayManager;

class RunPayout : public GameFlowScene {
 public:
  void AddExtras() override {
    score = Object("Score")->AddComponent<ScoreManager>();
    hub = Object("Sponsors")->AddComponent<Sponsors>();
    hub->SetDealSource([this] { return &deal; });
    resume = Object("Resume")->AddComponent<ResumeRunHelper>();
    deal.earnPerCoin = 30;
  }
  void TearDown() override {
    RemoteHandler::RestartPrice = RemoteHandler::DEFAULT_RESTART_PRICE;
    GameFlowScene::TearDown();
  }
  // From the start of a run to just past "Go!".
  void StartRun() {
    flow->StartNewRun();
    Seconds(4.1);
    ASSERT_TRUE(GM::isRunStarted());
  }
  // Coins worth `amount` each, picked up in the run (the deal earns 30 for each).
  void PickUpCoins(int count, int amount = 100) {
    for (int i = 0; i < count; ++i) score->AddCoins(amount, "");
  }

  ScoreManager* score = nullptr;
  Sponsors* hub = nullptr;
  ResumeRunHelper* resume = nullptr;
  RecordingDeal deal;
};

TEST_F(RunPayout, ARunStartsAtZeroWithoutMultiplierAndTheDealLiveFromGo) {
  ScoreManager::SetMultiplier(4);
  flow->StartNewRun();
  EXPECT_EQ(ScoreManager::Multiplier(), 1);
  EXPECT_FALSE(hub->inRun);
  Seconds(3.9);
  EXPECT_GT(score->score, 10.0f);  // the countdown's time score...
  EXPECT_FALSE(hub->inRun);
  Seconds(0.2);
  EXPECT_LT(score->score, 1.0f);   // ...is dropped at "Go!"
  EXPECT_TRUE(hub->inRun);
  EXPECT_EQ(deal.resets, 1);
  EXPECT_EQ(deal.heard, (std::vector<std::string>{"lap:1,1"}));
  EXPECT_EQ(score->bonusText(0), "Lap 1");
  EXPECT_TRUE(resume->canResume);
}

TEST_F(RunPayout, AfterWreckResumeAndSecondWreckTheCashHoldsTheWholeRunsPayoutOnce) {
  GameData::SetCash(50000);
  StartRun();
  PickUpCoins(2);
  ASSERT_EQ(score->coins, 200);
  ASSERT_EQ(Sponsors::earnings(), 60);

  health->Wreck();
  EXPECT_EQ(RunState::state(), GM::GameState::Ended);
  EXPECT_EQ(GameData::GetCash(), 50260);
  EXPECT_EQ(flow->coinEarnings, 200);
  EXPECT_EQ(flow->sponsorEarnings, 60);
  EXPECT_EQ(Statistics::RacesComplete.get(), 1);
  EXPECT_EQ(Statistics::MoneyEarnedFromSponsors.get(), 60);
  EXPECT_FALSE(hub->inRun);
  EXPECT_EQ(deal.Count("run-ended"), 1);

  ScoreManager::SetMultiplier(2);
  resume->ResumeWithCoins();
  EXPECT_FALSE(resume->canResume);
  // The price is paid and the payout taken back until the run ends again.
  EXPECT_EQ(GameData::GetCash(), 50000 - ResumeRunHelper::price());
  EXPECT_EQ(Statistics::RacesComplete.get(), 0);
  EXPECT_EQ(Statistics::MoneyEarnedFromSponsors.get(), 0);
  EXPECT_EQ(ScoreManager::Multiplier(), 1);
  Seconds(4.1);
  ASSERT_EQ(RunState::state(), GM::GameState::Playing);
  EXPECT_TRUE(hub->inRun);
  EXPECT_EQ(deal.resets, 1);  // the deal keeps what it earned
  EXPECT_EQ(score->coins, 200);

  PickUpCoins(1);
  health->Wreck();
  EXPECT_EQ(GameData::GetCash(), 50000 - ResumeRunHelper::price() + 300 + 90);
  EXPECT_EQ(Statistics::RacesComplete.get(), 1);
  EXPECT_EQ(Statistics::MoneyEarnedFromSponsors.get(), 90);
  EXPECT_EQ(events.Texts("payout").back(), "payout:300,90,40000,40390");

  // Nothing more: the ended run pays nothing twice and offers no second resume.
  flow->StopRun();
  resume->ResumeWithCoins();
  EXPECT_EQ(GameData::GetCash(), 40390);
  EXPECT_EQ(Statistics::RacesComplete.get(), 1);
  EXPECT_EQ(RunState::state(), GM::GameState::Ended);
  EXPECT_EQ(deal.Count("run-ended"), 2);
}

TEST_F(RunPayout, AWreckCallOutsideARunStillEndsALiveDealAndPaysNothing) {
  GameData::SetCash(500);
  StartRun();
  PickUpCoins(1);
  RunState::SetState(GM::GameState::PitLane);  // the run left without its end
  flow->StopRun();
  EXPECT_EQ(deal.Count("run-ended"), 1);
  EXPECT_FALSE(hub->inRun);
  EXPECT_EQ(GameData::GetCash(), 500);
  EXPECT_EQ(Statistics::RacesComplete.get(), 0);
}

TEST_F(RunPayout, APaidResumeNeedsCashForThePriceAndThePayoutItTakesBack) {
  RemoteHandler::RestartPrice = 5000;
  struct Case { int shortBy; bool resumes; };
  for (Case c : {Case{1, false}, Case{0, true}}) {
    GameData::SetCash(0);
    StartRun();
    PickUpCoins(2);
    health->Wreck();
    const int payout = flow->temporaryEarnings();
    ASSERT_EQ(payout, 260);
    // Just the price is not enough: the payout still sits in the cash.
    GameData::SetCash(5000 + payout - c.shortBy);
    resume->ResumeWithCoins();
    EXPECT_EQ(resume->canResume, !c.resumes) << c.shortBy;
    EXPECT_EQ(GameData::GetCash(), c.resumes ? 0 : 5000 + payout - c.shortBy) << c.shortBy;
    EXPECT_EQ(events.Texts("resume").size(), c.resumes ? 1u : 0u) << c.shortBy;
    events.entries.clear();
    flow->StartMenuAnimations();
  }
}

TEST_F(RunPayout, TheOfferIsShownWhileAResumeIsAllowedWithItsPrice) {
  GameObject* menu = Object("ResumeMenu");
  resume->resumeMenu = menu;
  RemoteHandler::RestartPrice = 12500;
  StartRun();
  Frames(1);
  EXPECT_TRUE(menu->activeSelf());
  resume->SetCanResume();
  Frames(1);
  EXPECT_FALSE(menu->activeSelf());
  resume->Resume();  // not allowed any more: nothing happens
  EXPECT_TRUE(events.Texts("resume").empty());
  resume->inTutorial = true;
  resume->ResetState();
  Frames(1);
  EXPECT_FALSE(menu->activeSelf());
}

TEST_F(RunPayout, TheWreckSubmitsTheRoundedScoreAndSavesTheRunsCrates) {
  GameData::SetInt(CrateKey(CrateType::Rookie), 1);
  StartRun();
  ScoreManager::CrateBonus(CrateType::Rookie, "Rookie Crate");
  score->score = 1234.5f;
  health->Wreck();
  EXPECT_EQ(GameData::GetCurrentHighScore(), 1234);
  EXPECT_TRUE(badge->activeSelf());
  EXPECT_EQ(GameData::GetInt(CrateKey(CrateType::Rookie)), 2);
  EXPECT_EQ(score->crates[CrateIndex(CrateType::Rookie)], 0);

  // A resumed run keeps its score; its crates were saved at the first end and are not saved again.
  GameData::SetCash(1000000);
  resume->ResumeWithCoins();
  Seconds(4.1);
  EXPECT_GE(score->ScoreInt(), 1234);
  health->Wreck();
  EXPECT_EQ(GameData::GetInt(CrateKey(CrateType::Rookie)), 2);
  EXPECT_EQ(badge->activeSelf(), score->ScoreInt() > 1234);
}

}  // namespace
}  // namespace ovalon::test
