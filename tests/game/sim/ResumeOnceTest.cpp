// ovalon-sim's resume path on the test oval: the first wreck takes the resume offer when the cash covers
// its price and the run's payout, the run drives on, and its second wreck pays the coins and the sponsor
// earnings of the whole run once; a run that cannot pay ends at its first wreck.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "game/cars/PlayerHealth.h"
#include "game/data/GameData.h"
#include "game/data/Statistics.h"
#include "game/flow/GameplayManager.h"
#include "game/flow/ResumeRunHelper.h"
#include "game/scoring/ScoreManager.h"
#include "game/sim/SimTestTrack.h"
#include "game/sim/Simulator.h"
#include "game/sponsors/Sponsors.h"
#include "support/FreshStore.h"
#include "support/RecordingDeal.h"

namespace ovalon::test {
namespace {

using GM = GameplayManager;

class ResumeOnceTest : public FreshStore {
 protected:
  void SetUp() override {
    FreshStore::SetUp();
    RegisterSimScenes();
    options.scene = kSimTestTrackScene;
    options.bot = "lane:0.5";
    options.seconds = 300;
    options.dt = 0.02;
    options.quiet = true;
    options.resumeOnce = true;
    options.dataDir = folder.path();
    options.eventsPath = folder.path() + "/events.jsonl";
  }
  void TearDown() override {
    sim.Finish(nullptr);
    FreshStore::TearDown();
  }
  bool Begin() {
    std::string error;
    if (!sim.Begin(options, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    // The deal of the car's sponsor pays 5 for every coin.
    deal.earnPerCoin = 5;
    Sponsors::instance->SetDealSource([this] { return &deal; });
    return true;
  }
  // Plays on until game time `t` (or the run is over).
  void PlayUntil(double t) {
    while (Time::timeAsDouble() < t && sim.Step()) {
    }
  }
  std::vector<nlohmann::json> Events(const char* type) {
    sim.Finish(nullptr);
    std::vector<nlohmann::json> out;
    std::ifstream in(options.eventsPath);
    std::string line;
    while (std::getline(in, line)) {
      nlohmann::json e = nlohmann::json::parse(line);
      if (e["type"] == type) out.push_back(e);
    }
    return out;
  }

  SimOptions options;
  Simulator sim;
  RecordingDeal deal;
};

TEST_F(ResumeOnceTest, WreckResumeWreckPaysTheWholeRunOnceAndCountsOneRace) {
  options.cash = 20000;
  ASSERT_TRUE(Begin());
  const int races = Statistics::RacesComplete;
  // The first wreck: the car's own, or one half a minute in.
  while (Time::timeAsDouble() < 30 && !GM::isEnded()) ASSERT_TRUE(sim.Step());
  if (!GM::isEnded()) PlayerHealth::instance->Wreck();
  const int firstCoins = ScoreManager::instance->coins;
  ASSERT_TRUE(sim.Step()) << "the offer is taken and the run goes on";
  EXPECT_EQ(sim.summary().resumes, 1);
  EXPECT_FALSE(ResumeRunHelper::instance->canResume) << "one resume per run";
  // The price is paid and the first payout taken back: the cash is as before the run, less the price.
  EXPECT_EQ(GameData::GetCash(), 20000 - ResumeRunHelper::price());
  EXPECT_EQ(Statistics::RacesComplete, races);
  // The countdown runs in real time, then the run goes on where it was.
  while (!GM::isPlaying()) ASSERT_TRUE(sim.Step());
  const double resumed = Time::timeAsDouble();
  while (Time::timeAsDouble() < resumed + 30 && GM::isPlaying()) ASSERT_TRUE(sim.Step());
  const int coins = ScoreManager::instance->coins;
  const int earnings = Sponsors::earnings();
  EXPECT_GE(coins, firstCoins) << "the coins of the run are kept through the resume";
  EXPECT_GT(coins, 0);
  EXPECT_EQ(earnings, 5 * coins / 25);
  if (GM::isPlaying()) {
    PlayerHealth::instance->Wreck();
    EXPECT_FALSE(sim.Step()) << "the second wreck ends the run";
  }
  EXPECT_TRUE(sim.finished());
  EXPECT_EQ(GameData::GetCash(), 20000 - ResumeRunHelper::price() + coins + earnings);
  EXPECT_EQ(Statistics::RacesComplete, races + 1);
  EXPECT_EQ(sim.summary().coins, coins);
  EXPECT_EQ(sim.summary().cash, GameData::GetCash());

  const std::vector<nlohmann::json> payouts = Events("payout");
  ASSERT_EQ(payouts.size(), 2u);
  EXPECT_EQ(payouts[0]["coins"], firstCoins);
  EXPECT_EQ(payouts[1]["coins"], coins);
  EXPECT_EQ(payouts[1]["sponsor"], earnings);
  EXPECT_EQ(payouts[1]["cash_after"], GameData::GetCash());
  EXPECT_EQ(Events("resume").size(), 1u);
}

TEST_F(ResumeOnceTest, ARunThatCannotPayEndsAtItsFirstWreck) {
  options.cash = ResumeRunHelper::price() - 1;
  ASSERT_TRUE(Begin());
  PlayUntil(10);
  PlayerHealth::instance->Wreck();
  EXPECT_FALSE(sim.Step());
  EXPECT_EQ(sim.summary().resumes, 0);
  EXPECT_EQ(sim.summary().wreck, "health");
  const std::vector<nlohmann::json> offers = Events("resume_offer");
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0]["price"], ResumeRunHelper::price());
  EXPECT_TRUE(Events("resume").empty());
}

}  // namespace
}  // namespace ovalon::test
