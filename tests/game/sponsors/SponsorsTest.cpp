// The event hub: what reaches the deal and which statistics count in and out of a run, the end of a run,
// earnings (also without a deal), the per-step statistics of the player's car and the in-run display.
#include <functional>

#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/cars/CarPhysics.h"
#include "game/customization/CarBody.h"
#include "game/data/Statistics.h"
#include "support/AllocationCounter.h"
#include "support/RunEventListening.h"
#include "tests/game/scoring/ScoreScene.h"

namespace ovalon::test {
namespace {

using GM = GameplayManager;

class Hub : public ScoreScene {};

struct HookCase {
  const char* what;
  std::function<void()> call;
  const char* heard;                        // what the deal hears ("" for nothing)
  std::vector<const IntStatistic*> counts;  // statistics that grow by one
};

std::vector<HookCase> Hooks(CarBody* body, CarBody* shrunken, const Collision& collision) {
  return {
      {"takedown", [body] { Sponsors::OnCarWrecked(body); }, "wrecked", {&Statistics::CarsWrecked}},
      {"takedown of a shrunken car", [shrunken] { Sponsors::OnCarWrecked(shrunken); }, "wrecked",
       {&Statistics::CarsWrecked, &Statistics::ShrunkCarsWrecked}},
      {"freeze", [body] { Sponsors::OnCarFreeze(nullptr, body); }, "freeze", {&Statistics::CarsFrozen}},
      {"overtake", [body] { Sponsors::OnOvertake(body); }, "overtake", {&Statistics::Overtakes}},
      {"overtaken", [body] { Sponsors::OnOvertaken(body); }, "overtaken", {}},
      {"coin", [] { Sponsors::OnCollectCoin(75); }, "coin:75", {&Statistics::CoinsCollected}},
      {"hit", [body] { Sponsors::OnCarHit(body, true); }, "hit:slam", {}},
      {"lap 2", [] { Sponsors::OnLapComplete(2, 2); }, "lap:2,2", {&Statistics::LapsCompleted}},
      {"lap 1 announced", [] { Sponsors::OnLapComplete(1, 1); }, "lap:1,1", {}},
      {"powerup", [] { Sponsors::OnCollectPowerup(4); }, "powerup:4", {}},
      {"pit stop", [] { Sponsors::OnPit(); }, "pit", {&Statistics::PitStops}},
      {"crate", [] { Sponsors::OnCrate(); }, "crate", {&Statistics::CratesCollected}},
      {"collision", [&collision] { Sponsors::OnPlayerCollisionEnter(collision); }, "collision-enter", {}},
      {"collision end", [&collision] { Sponsors::OnPlayerCollisionExit(collision); }, "collision-exit", {}},
  };
}

const std::vector<const IntStatistic*> kCounted = {
    &Statistics::CarsWrecked, &Statistics::ShrunkCarsWrecked, &Statistics::CarsFrozen, &Statistics::Overtakes,
    &Statistics::CoinsCollected, &Statistics::LapsCompleted, &Statistics::PitStops, &Statistics::CratesCollected};

TEST_F(Hub, InARunEveryEventReachesTheDealAndCountsOutsideOnlyPlayerCollisionsReachIt) {
  CarBody* body = SceneManager::GetActiveScene()->CreateGameObject("body")->AddComponent<CarBody>();
  CarBody* shrunken = SceneManager::GetActiveScene()->CreateGameObject("small")->AddComponent<CarBody>();
  shrunken->isShrunken = true;
  Collision collision;
  hub->ActivateMenu();  // a deal, idle
  ASSERT_EQ(hub->bonus, &deal);
  ASSERT_FALSE(hub->inRun);
  for (bool inRun : {false, true}) {
    if (inRun) StartRun();
    for (const HookCase& c : Hooks(body, shrunken, collision)) {
      deal.heard.clear();
      std::vector<int> before;
      for (const IntStatistic* s : kCounted) before.push_back(s->get());
      c.call();
      const bool collisionHook = std::string(c.heard).rfind("collision", 0) == 0;
      const std::vector<std::string> expected =
          inRun || collisionHook ? std::vector<std::string>{c.heard} : std::vector<std::string>{};
      EXPECT_EQ(deal.heard, expected) << c.what << (inRun ? " in a run" : " outside a run");
      for (size_t i = 0; i < kCounted.size(); ++i) {
        const bool counts = inRun && std::find(c.counts.begin(), c.counts.end(), kCounted[i]) != c.counts.end();
        EXPECT_EQ(kCounted[i]->get() - before[i], counts ? 1 : 0)
            << c.what << (inRun ? " in a run: " : " outside a run: ") << kCounted[i]->key();
      }
    }
  }
}

TEST_F(Hub, WithoutADealEarningsAreZeroAndStatisticsStillCountInTheRun) {
  withDeal = false;
  StartRun();
  EXPECT_EQ(hub->bonus, nullptr);
  EXPECT_EQ(Sponsors::earnings(), 0);
  EXPECT_FALSE(Sponsors::bonusValid());
  Sponsors::OnPit();
  Collision collision;
  Sponsors::OnPlayerCollisionEnter(collision);
  EXPECT_EQ(Statistics::PitStops.get(), 1);
  // The run's end stops the counting until the next "Go!", with or without a deal.
  Sponsors::OnRunEnded();
  EXPECT_FALSE(hub->inRun);
  Sponsors::OnPit();
  Frames(5);
  EXPECT_EQ(Statistics::PitStops.get(), 1);
  EXPECT_EQ(Statistics::TimeRaced.get(), 0.0);
}

TEST_F(Hub, TheRunsEndSettlesTheDealOnceAndLeavesItIdle) {
  StartRun();
  deal.setEarnings(1230);
  LogCapture log;
  Sponsors::OnRunEnded();
  EXPECT_EQ(deal.heard, (std::vector<std::string>{"run-ended"}));
  EXPECT_FALSE(hub->inRun);
  EXPECT_TRUE(log.Contains("Coins earned: 1,230"));
  EXPECT_EQ(Sponsors::earnings(), 1230);  // read by the game flow after the hook
  Sponsors::OnRunEnded();
  EXPECT_EQ(deal.Count("run-ended"), 1);

  // A resume makes the same deal live again with what it had earned.
  hub->ResumeRun();
  EXPECT_TRUE(Sponsors::bonusValid());
  EXPECT_EQ(Sponsors::earnings(), 1230);
  EXPECT_EQ(deal.resets, 1);
  // A new run resets it: the same object, earnings back to 0.
  hub->ActivateBonuses();
  EXPECT_EQ(hub->bonus, &deal);
  EXPECT_EQ(deal.resets, 2);
  EXPECT_EQ(Sponsors::earnings(), 0);
}

TEST_F(Hub, ADealEarnsOnlyWhileARunIsPlayedUnderTheMultiplierWhenAsked) {
  struct Case { GM::GameState state; int multiplier; bool useMultiplier; int earned; };
  for (Case c : {Case{GM::GameState::Playing, 3, true, 300}, Case{GM::GameState::Playing, 3, false, 100},
                 Case{GM::GameState::Ended, 3, true, 0}, Case{GM::GameState::MainMenu, 1, true, 0}}) {
    StartRun();
    RunState::SetState(c.state);
    ScoreManager::SetMultiplier(c.multiplier);
    deal.AddEarnings(100, c.useMultiplier);
    EXPECT_EQ(Sponsors::earnings(), c.earned) << static_cast<int>(c.state) << " x" << c.multiplier;
    EXPECT_EQ(Messages()[1], c.earned > 0 ? "Sponsor Bonus" : "") << static_cast<int>(c.state);
  }
}

TEST_F(Hub, ObjectivesAreAskedOnlyOfALiveDeal) {
  class Wanting : public RecordingDeal {
   public:
    bool IsObjective(int powerupType) const override { return powerupType == 2; }
  } wanting;
  hub->SetDealSource([&wanting] { return &wanting; });
  hub->ActivateMenu();
  EXPECT_FALSE(Sponsors::IsObjective(2));
  StartRun();
  EXPECT_TRUE(Sponsors::IsObjective(2));
  EXPECT_FALSE(Sponsors::IsObjective(3));
  Sponsors::OnRunEnded();
  EXPECT_FALSE(Sponsors::IsObjective(2));
}

// The player's driving as the hub hears it: every physics step a step of the player's car, with the oil, the
// ground contact and the speed the test sets (the player's controller reports the same after each step).
class PlayerSteps : public Behaviour {
 public:
  bool oily = false, grounded = true;
  float speed = 0;
  void FixedUpdate() override { RunEvents::Report(PlayerStepped{oily, grounded, speed}); }
};

class HubSteps : public ScoreScene {
 public:
  void SetUp() override {
    ScoreScene::SetUp();
    steps = player->gameObject()->AddComponent<PlayerSteps>();
    Frames(1);  // started: it steps from the next frame on
  }
  PlayerSteps* steps = nullptr;
};

TEST_F(HubSteps, EveryPhysicsStepOfARunAddsTimeDistanceAirAndOil) {
  struct Case { bool grounded, oily; };
  for (Case c : {Case{true, false}, Case{false, false}, Case{false, true}, Case{true, true}}) {
    GameData::ResetForTesting();
    StartRun();
    steps->grounded = c.grounded;
    steps->oily = c.oily;
    steps->speed = 50;
    const int stepsBefore = deal.fixedUpdates;
    Frames(50);                      // one step per frame: 1 s
    EXPECT_EQ(deal.fixedUpdates - stepsBefore, 50);
    EXPECT_NEAR(Statistics::TimeRaced.get(), 1.0, 1e-6);
    EXPECT_NEAR(Statistics::DistanceDriven.get(), 50.0, 0.01);
    EXPECT_NEAR(Statistics::AirTime.get(), c.grounded ? 0.0 : 1.0, 1e-6) << c.grounded;
    EXPECT_NEAR(Statistics::OilTime.get(), c.oily ? 1.0 : 0.0, 1e-6) << c.oily;
  }
  // Outside a run nothing counts.
  GameData::ResetForTesting();
  Sponsors::OnRunEnded();
  RunState::SetState(GM::GameState::Ended);
  Frames(50);
  EXPECT_EQ(Statistics::TimeRaced.get(), 0.0);
  EXPECT_EQ(Statistics::DistanceDriven.get(), 0.0);
}

TEST_F(HubSteps, ASteadyRunOfScoreAndHubAllocatesNothingPerFrameOrStep) {
  Scene* scene = SceneManager::GetActiveScene();
  score->ScoreText = scene->CreateGameObject("score")->AddComponent<Text>();
  score->CoinText = scene->CreateGameObject("cash")->AddComponent<Text>();
  for (int i = 0; i < 4; ++i) score->BonusDisplays.push_back(scene->CreateGameObject("bonus")->AddComponent<Text>());
  score->Initialize();
  hub->sponsorText = scene->CreateGameObject("earnings")->AddComponent<Text>();
  // A deal that earns on every coin and keeps no notes.
  class CoinDeal : public SponsorBonus {
   public:
    void OnCollectCoin(int) override { AddEarnings(5); }
  } coinDeal;
  hub->SetDealSource([&coinDeal] { return &coinDeal; });
  steps->grounded = false;
  steps->oily = true;
  steps->speed = 45;
  StartRun();
  ListenToRunEvents(nullptr);  // the recorder's own strings are not the game's
  auto play = [&](int frames) {
    for (int f = 0; f < frames; ++f) {
      // Bonuses, coins with sponsor earnings, hits and laps keep coming while the counters tick.
      if (f % 7 == 0) score->AddCoins(25, "");
      if (f % 11 == 0) ScoreManager::OvertakeBonus();
      if (f % 13 == 0) ScoreManager::SlamBonus(nullptr);
      if (f % 29 == 0) ScoreManager::BombCarsBonus(f % 5);
      if (f % 31 == 0) ScoreManager::LapBonus();
      Frames(1);
    }
  };
  play(200);  // warm-up
  AllocationCounter::Scope scope;
  play(300);
  EXPECT_EQ(scope.count(), 0);
  EXPECT_GT(Statistics::DistanceDriven.get(), 0.0);
  EXPECT_GT(Sponsors::earnings(), 0);
}

TEST_F(Hub, TheInRunDisplayShowsTheEarningsRedWhenNegative) {
  Text* text = SceneManager::GetActiveScene()->CreateGameObject("earnings")->AddComponent<Text>();
  hub->sponsorText = text;
  score->normalColor = Color::white();
  StartRun();
  deal.setEarnings(12345);
  Frames(1);
  EXPECT_EQ(text->text, "   12,345");
  EXPECT_EQ(text->color, Color::white());
  EXPECT_EQ(deal.updates, 1);
  deal.setEarnings(-40);
  Frames(1);
  EXPECT_EQ(text->text, "   -40");
  EXPECT_EQ(text->color, Color::red());
}

}  // namespace
}  // namespace ovalon::test
