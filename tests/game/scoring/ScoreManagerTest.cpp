// The score of a run: bonuses and coins under the multiplier with their messages, nothing outside a run, the
// time score, laps with and without a starting-lap offset, overtakes and dodges from track angles, the hit
// cooldown, the message slots and the crates saved at the end.
#include <functional>

#include "ScoreScene.h"
#include "engine/ui/Text.h"
#include "game/data/GameData.h"
#include "game/data/Statistics.h"

namespace ovalon::test {
namespace {

using GM = GameplayManager;
using SM = ScoreManager;

class ScoreTest : public ScoreScene {};

TEST_F(ScoreTest, BonusesScoreUnderTheMultiplierAndShowTheirMessages) {
  struct Case {
    const char* what;
    std::function<void(ScoreManager&)> award;
    int points;          // before the multiplier
    int coins;           // before the multiplier
    std::string shown1;  // the message at multiplier 1 ("" for none)
    std::string shown4;  // and at 4
  };
  const Case cases[] = {
      {"pit stop", [](SM&) { SM::PitBonus(); }, 150, 0, "Pit Stop +150", "Pit Stop +600"},
      {"overtake", [](SM&) { SM::OvertakeBonus(); }, 5, 0, "Overtake +5", "Overtake +20"},
      {"dodge", [](SM&) { SM::RightTurnDodgeBonus(); }, 10, 0, "Dodge +10", "Dodge +40"},
      {"takedown", [](SM&) { SM::TakeDownBonus(); }, 250, 0, "Takedown +250", "Takedown +1,000"},
      {"powerup box", [](SM&) { SM::PowerupBonus(-1); }, 250, 0, "Powerup +250", "Powerup +1,000"},
      {"named powerup", [](SM&) { SM::PowerupBonus(3); }, 250, 0, "Mini Me +250", "Mini Me +1,000"},
      {"unknown powerup", [](SM&) { SM::PowerupBonus(8); }, 250, 0, "Powerup +250", "Powerup +1,000"},
      {"bomb", [](SM&) { SM::BombCarsBonus(3); }, 30, 0, "Exploded x3 +30", "Exploded x3 +120"},
      {"crate", [](SM&) { SM::CrateBonus(CrateType::Rookie, "Rookie Crate"); }, 250, 0, "Crate +250", "Crate +1,000"},
      {"sponsor", [](SM&) { SM::SponsorBonus(); }, 0, 0, "Sponsor Bonus", "Sponsor Bonus"},
      {"unnamed points", [](SM& s) { s.SetBonus(10, ""); }, 10, 0, "", ""},
      {"coin", [](SM& s) { s.AddCoins(25, ""); }, 0, 25, "", ""},
      {"named cash", [](SM& s) { s.AddCoins(1500, "Cash"); }, 0, 1500, "Cash +$1,500", "Cash +$6,000"},
  };
  for (int multiplier : {1, 4}) {
    for (const Case& c : cases) {
      StartRun();
      SM::SetMultiplier(multiplier);
      const float before = score->score;
      c.award(*score);
      EXPECT_FLOAT_EQ(score->score - before, static_cast<float>(c.points * multiplier)) << c.what << " x" << multiplier;
      EXPECT_EQ(score->coins, c.coins * multiplier) << c.what << " x" << multiplier;
      // "Lap 1" from the run's start holds the first slot; the bonus takes the next.
      const std::string& shown = multiplier == 1 ? c.shown1 : c.shown4;
      EXPECT_EQ(Messages(), (std::vector<std::string>{"Lap 1", shown, "", ""})) << c.what << " x" << multiplier;
      if (c.coins > 0) {
        EXPECT_EQ(deal.heard, (std::vector<std::string>{"coin:" + std::to_string(c.coins * multiplier)}));
      }
    }
  }
  // The log carries the name and the multiplied points.
  StartRun();
  SM::SetMultiplier(4);
  SM::PitBonus();
  EXPECT_EQ(Bonuses(), (std::vector<std::string>{"Pit Stop,600"}));
}

TEST_F(ScoreTest, MessagesTakeTheMultiplierColour) {
  score->normalColor = Color::white();
  score->multiplierColor = Color::red();
  StartRun();
  EXPECT_EQ(SM::bonusTextColor(), Color::white());
  SM::SetMultiplier(2);
  EXPECT_EQ(SM::bonusTextColor(), Color::red());
}

TEST_F(ScoreTest, OutsideARunBonusesChangeNothingButCratesAreCounted) {
  for (GM::GameState state : {GM::GameState::MainMenu, GM::GameState::PitLane, GM::GameState::Ended}) {
    RunState::SetState(state);
    recorder.events.clear();
    SM::PitBonus();
    SM::TakeDownBonus();
    SM::LapBonus();
    score->AddCoins(25, "Cash");
    score->SetBonus(10, "Anything");
    SM::CrateBonus(CrateType::Rookie, "Rookie Crate");
    EXPECT_EQ(score->score, 0.0f);
    EXPECT_EQ(score->coins, 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_TRUE(Bonuses().empty());
    EXPECT_EQ(deal.Count("coin"), 0);
  }
  EXPECT_EQ(score->crates[CrateIndex(CrateType::Rookie)], 3);
}

TEST_F(ScoreTest, TimeScoreTicksFourPointsASecondTimesTheMultiplierWhilePlaying) {
  StartRun();
  Seconds(10);
  EXPECT_NEAR(score->score, 40.0f, 0.2f);
  EXPECT_NEAR(score->timer, 10.0f, 0.05f);
  SM::SetMultiplier(2);
  Seconds(5);
  EXPECT_NEAR(score->score, 80.0f, 0.3f);
  EXPECT_NEAR(score->timer, 15.0f, 0.05f);
  EXPECT_FLOAT_EQ(score->Difficulty(), score->timer / 240.0f);

  RunState::SetState(GM::GameState::Ended);
  const float ended = score->score;
  Seconds(2);
  EXPECT_EQ(score->score, ended);

  struct Case { float score; int shown; };
  for (Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{1234.4f, 1234}, Case{1234.6f, 1235}}) {
    score->score = c.score;
    EXPECT_EQ(score->ScoreInt(), c.shown) << c.score;
  }
}

TEST_F(ScoreTest, MultiplierDoublesUpToTheUpgradeCap) {
  struct Case { int max; std::vector<int> steps; };
  for (const Case& c : {Case{4, {2, 4, 4}}, Case{8, {2, 4, 8, 8}}, Case{2, {2, 2}}}) {
    SM::SetMultiplier(1);
    std::vector<int> seen;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SM::SetMultiplier(SM::DoubledMultiplier(c.max));
      seen.push_back(SM::Multiplier());
    }
    EXPECT_EQ(seen, c.steps) << "max " << c.max;
  }
}

// ---- Laps ----

class LapTest : public ScoreScene {
 public:
  // Drives the player's stand-in from one angle to another in small steps, one physics step each.
  void Drive(float from, float to) {
    const float step = from < to ? 0.02f : -0.02f;
    for (float t = from; step > 0 ? t <= to : t >= to; t += step) {
      PlacePlayer(t);
      const int lap = score->lap;
      Frames(1);
      if (score->lap != lap) lapAngles.push_back(t);
    }
  }
  std::vector<float> lapAngles;  // where the player was when each lap counted
  std::vector<std::string> Laps() const {
    std::vector<std::string> out;
    for (const std::string& e : recorder.events)
      if (e.rfind("lap:", 0) == 0) out.push_back(e.substr(4));
    return out;
  }
};

TEST_F(LapTest, ALapCountsAfterTheFarSideAndThenTheStartLineInTheModesDirection) {
  struct Case {
    GM::GameMode mode;
    int startingLap;
    float from, to;
    std::vector<std::string> laps;     // lap,display lap
    std::vector<std::string> bonuses;  // name,points
  };
  const Case cases[] = {
      // The start angles lie past the far side, so the first crossing of the start line completes lap 1.
      {GM::GameMode::Ovalon, 1, -kPi / 4, -kPi / 4 + 4 * kPi, {"2,2", "3,3"}, {"Lap 2,20", "Lap 3,30"}},
      {GM::GameMode::Dustara, 1, -kPi / 4, -kPi / 4 + 2 * kPi, {"2,2"}, {"Lap 2,20"}},
      {GM::GameMode::Mirrex, 1, kPi / 4, kPi / 4 - 4 * kPi, {"2,2", "3,3"}, {"Lap 2,20", "Lap 3,30"}},
      // A challenge starting at lap 5 announces lap 5 at the start and 6 at the first crossing.
      {GM::GameMode::Ovalon, 5, -kPi / 4, -kPi / 4 + 2 * kPi, {"2,6"}, {"Lap 6,20"}},
  };
  for (const Case& c : cases) {
    ScoreManager::SetStartingLapProvider([&c] { return c.startingLap; });
    PlacePlayer(c.from);
    StartRun(c.mode);
    // The run's start announced the first lap without points.
    EXPECT_EQ(Messages()[0], "Lap " + std::to_string(c.startingLap));
    recorder.events.clear();
    Drive(c.from, c.to);
    EXPECT_EQ(Laps(), c.laps) << GM::ModeName(c.mode) << " from lap " << c.startingLap;
    EXPECT_EQ(Bonuses(), c.bonuses) << GM::ModeName(c.mode) << " from lap " << c.startingLap;
    EXPECT_EQ(score->lap, static_cast<int>(c.laps.size()) + 1);
    EXPECT_EQ(deal.Count("lap"), static_cast<int>(c.laps.size()));
    // Each lap counted on the start line, in the step that reached it.
    for (float at : lapAngles) {
      const float gap = std::fabs(std::remainder(at - track->startLineAngle, 2 * kPi));
      EXPECT_LT(gap, 0.03f) << GM::ModeName(c.mode) << " lap at " << at;
    }
    lapAngles.clear();
  }
}

TEST_F(LapTest, DrivingBackAndForthAcrossTheStartLineCountsNothing) {
  const float line = track->startLineAngle;
  PlacePlayer(line - 0.4f);
  StartRun();
  for (int i = 0; i < 5; ++i) {
    Drive(line - 0.4f, line + 0.4f);
    Drive(line + 0.4f, line - 0.4f);
  }
  EXPECT_EQ(score->lap, 1);
  EXPECT_TRUE(Laps().empty());
}

// The wrecked car rolls on under the run-ended screen, and the menu's car is parked: neither completes laps,
// so the run's laps stay what the run drove (and what the statistics counted).
TEST_F(LapTest, OnlyARunBeingPlayedCountsLaps) {
  PlacePlayer(-kPi / 4);
  StartRun();
  Drive(-kPi / 4, -kPi / 4 + 2 * kPi);
  ASSERT_EQ(score->lap, 2);
  ASSERT_EQ(Statistics::LapsCompleted, 1);
  for (GM::GameState after : {GM::GameState::Ended, GM::GameState::MainMenu}) {
    RunState::SetState(after);
    recorder.events.clear();
    Drive(-kPi / 4, -kPi / 4 + 4 * kPi);
    EXPECT_EQ(score->lap, 2) << static_cast<int>(after);
    EXPECT_TRUE(Laps().empty()) << static_cast<int>(after);
    EXPECT_EQ(Statistics::LapsCompleted, 1) << static_cast<int>(after);
  }
}

TEST_F(LapTest, TheFirstLapsAnnouncementReachesTheDealButIsNotACompletedLap) {
  StartRun();
  hub->ActivateBonuses();
  score->ResetScore();
  EXPECT_EQ(deal.heard, (std::vector<std::string>{"lap:1,1"}));
  EXPECT_EQ(Statistics::LapsCompleted, 0);
  SM::LapBonus();  // as if lap 1 were announced again: still not completed
  score->lap = 2;
  SM::LapBonus();
  EXPECT_EQ(Statistics::LapsCompleted, 1);
}

// ---- Overtakes and dodges ----

TEST_F(ScoreTest, OvertakesAndDodgesComeFromTrackAngles) {
  struct Case {
    const char* what;
    GM::GameMode mode;
    bool ahead;           // the racer's flag before the step
    float player, racer;  // angles
    bool aheadAfter;
    std::vector<std::string> bonuses;
    std::vector<std::string> heard;  // by the deal
  };
  const Case cases[] = {
      {"passing a racer ahead", GM::GameMode::Ovalon, true, 0.35f, 0.30f, false, {"Overtake,5"}, {"overtake"}},
      {"still behind it", GM::GameMode::Ovalon, true, 0.20f, 0.30f, true, {}, {}},
      {"passed by a racer", GM::GameMode::Ovalon, false, 0.35f, 0.50f, true, {}, {"overtaken"}},
      {"across the angle seam", GM::GameMode::Dustara, true, 0.05f, 2 * kPi - 0.05f, false, {"Overtake,5"}, {"overtake"}},
      {"far behind, flag kept", GM::GameMode::Ovalon, false, 0.35f, 0.35f - kPi, false, {}, {}},
      // In Mirrex the racers come towards the player: getting past one is a dodge, never an overtake.
      {"dodging an oncoming racer", GM::GameMode::Mirrex, false, 0.50f, 0.60f, true, {"Dodge,10"}, {}},
      {"a racer flagged ahead left behind", GM::GameMode::Mirrex, true, 0.60f, 0.50f, false, {}, {}},
  };
  RacerController* racer = AddRacer(0);
  for (const Case& c : cases) {
    StartRun(c.mode);
    const int overtakesBefore = Statistics::Overtakes;
    racer->aheadOfPlayer = c.ahead;
    MoveRacer(racer, c.racer);
    score->CheckOvertake(*racer, c.player);
    EXPECT_EQ(racer->aheadOfPlayer, c.aheadAfter) << c.what;
    EXPECT_EQ(Bonuses(), c.bonuses) << c.what;
    EXPECT_EQ(deal.heard, c.heard) << c.what;
    EXPECT_EQ(Statistics::Overtakes - overtakesBefore, c.heard == std::vector<std::string>{"overtake"} ? 1 : 0) << c.what;
  }
}

// The field moves during the countdowns (the AI holds the player's car on its lane): passes and dodges then
// keep the flags right, but score and report nothing until "Go!".
TEST_F(ScoreTest, BeforeGoPassesAndDodgesMoveTheFlagsOnly) {
  struct Case {
    const char* what;
    GM::GameMode mode;
    RunPhase phase;
    bool ahead;
    float player, racer;
  };
  const Case cases[] = {
      {"a dodge in the countdown", GM::GameMode::Mirrex, RunPhase::Countdown, false, 0.50f, 0.60f},
      {"a dodge in a resume's countdown", GM::GameMode::Mirrex, RunPhase::ResumeCountdown, false, 0.50f, 0.60f},
      {"an overtake in the countdown", GM::GameMode::Ovalon, RunPhase::Countdown, true, 0.35f, 0.30f},
      {"passed in the countdown", GM::GameMode::Dustara, RunPhase::Countdown, false, 0.35f, 0.50f},
  };
  RacerController* racer = AddRacer(0);
  for (const Case& c : cases) {
    StartRun(c.mode);
    RunState::SetPhase(c.phase);
    const int overtakesBefore = Statistics::Overtakes;
    racer->aheadOfPlayer = c.ahead;
    MoveRacer(racer, c.racer);
    score->CheckOvertake(*racer, c.player);
    EXPECT_EQ(racer->aheadOfPlayer, !c.ahead) << c.what;
    EXPECT_TRUE(Bonuses().empty()) << c.what;
    EXPECT_TRUE(deal.heard.empty()) << c.what;
    EXPECT_EQ(Statistics::Overtakes, overtakesBefore) << c.what;
    EXPECT_EQ(score->score, 0.0f) << c.what;
  }
}

TEST_F(ScoreTest, AnOvertakeOutsideARunMovesTheFlagOnly) {
  RacerController* racer = AddRacer(0.30f);
  racer->aheadOfPlayer = true;
  score->CheckOvertake(*racer, 0.35f);
  EXPECT_FALSE(racer->aheadOfPlayer);
  EXPECT_TRUE(Bonuses().empty());
  EXPECT_TRUE(deal.heard.empty());
  EXPECT_EQ(Statistics::Overtakes, 0);
}

// ---- Hits ----

TEST_F(ScoreTest, AtMostOneHitIsScoredAndReportedPerSixTenthsOfASecond) {
  StartRun();
  SM::TradePaintBonus(nullptr);
  EXPECT_FALSE(SM::CanCollisionBonus());
  EXPECT_EQ(deal.heard, (std::vector<std::string>{"hit:paint"}));
  EXPECT_TRUE(Bonuses().empty());  // the points follow a tenth of a second later
  Seconds(0.14);
  EXPECT_EQ(Bonuses(), (std::vector<std::string>{"Trading Paint,10"}));

  Seconds(0.16);  // 0.3 s after the first hit
  SM::SlamBonus(nullptr);
  Seconds(0.2);
  EXPECT_EQ(deal.heard, (std::vector<std::string>{"hit:paint"}));
  EXPECT_EQ(Bonuses(), (std::vector<std::string>{"Trading Paint,10"}));

  Seconds(0.14);  // past 0.6 s
  EXPECT_TRUE(SM::CanCollisionBonus());
  SM::SetMultiplier(2);
  SM::SlamBonus(nullptr);
  Seconds(0.14);
  EXPECT_EQ(deal.heard, (std::vector<std::string>{"hit:paint", "hit:slam"}));
  EXPECT_EQ(Bonuses(), (std::vector<std::string>{"Trading Paint,10", "Slam,100"}));

  // A fresh score stops a cooldown under way: its points never come and the next hit counts at once.
  Seconds(0.7);
  SM::TradePaintBonus(nullptr);
  score->ResetScore();
  EXPECT_TRUE(SM::CanCollisionBonus());
  recorder.events.clear();
  Seconds(0.3);
  EXPECT_TRUE(Bonuses().empty());
  SM::TradePaintBonus(nullptr);
  EXPECT_EQ(deal.Count("hit"), 4);
}

// ---- Message slots ----

TEST_F(ScoreTest, MessagesTakeTheFirstFreeSlotAndReplaceSlotZeroWhenAllAreBusy) {
  StartRun();  // "Lap 1" in slot 0
  score->ActivateBonus("A");
  score->ActivateBonus("B");
  score->ActivateBonus("C");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Lap 1", "A", "B", "C"}));
  score->ActivateBonus("D");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"D", "A", "B", "C"}));

  // Half a second later the first two are refilled; at 1.2 s only those are still busy.
  Seconds(0.5);
  EXPECT_FLOAT_EQ(score->bonusAlpha(1), 1.0f);
  score->ActivateBonus("E");  // all busy: slot 0 again
  Seconds(0.7);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"E", "", "", ""}));
  score->ActivateBonus("F");
  score->ActivateBonus("G");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"E", "F", "G", ""}));
}

TEST_F(ScoreTest, AMessageStaysOpaqueForHalfASecondThenFadesOutByOneSecond) {
  StartRun();
  struct Case { double at; float alpha; bool visible; };
  // Frames of 0.02 s: the times are when the frame's update runs after the message was shown.
  double now = 0;
  for (Case c : {Case{0.2, 1.0f, true}, Case{0.5, 1.0f, true}, Case{0.76, 0.48f, true}, Case{0.9, 0.2f, true},
                 Case{1.02, 0.0f, false}}) {
    if (now == 0) score->ActivateBonus("Fade");
    Seconds(c.at - now);
    now = c.at;
    EXPECT_NEAR(score->bonusAlpha(1), c.alpha, 0.05f) << c.at;
    EXPECT_EQ(score->bonusVisible(1), c.visible) << c.at;
  }
}

class ScoreWidgetTest : public ScoreScene {
 public:
  void SetUp() override {
    FreshStore::SetUp();
    Reset();
    Scene* s = SceneManager::CreateScene("score widgets");
    SceneManager::SetActiveScene(s);
    s->CreateGameObject("Managers")->AddComponent<SingletonManager>();
    score = s->CreateGameObject("Score")->AddComponent<ScoreManager>();
    score->ScoreText = s->CreateGameObject("ScoreText")->AddComponent<Text>();
    score->CoinText = s->CreateGameObject("CoinText")->AddComponent<Text>();
    for (int i = 0; i < 3; ++i) score->BonusDisplays.push_back(s->CreateGameObject("Bonus")->AddComponent<Text>());
    score->normalColor = Color::white();
    score->multiplierColor = Color::yellow();
    hub = s->CreateGameObject("Sponsors")->AddComponent<Sponsors>();
    Frames(1);
  }
};

TEST_F(ScoreWidgetTest, TheOverlayShowsCountersAndMessagesInTheBonusColour) {
  EXPECT_EQ(score->bonusSlotCount(), 3);
  for (Text* t : score->BonusDisplays) EXPECT_FALSE(t->gameObject()->activeSelf());
  RunState::SetState(GM::GameState::Playing);
  score->ResetScore();
  SM::SetMultiplier(2);
  score->score = 12344.9f;
  score->AddCoins(1000, "");
  SM::PitBonus();
  Frames(1);
  EXPECT_EQ(score->ScoreText->text, "12,645");
  EXPECT_EQ(score->CoinText->text, "2,000");
  EXPECT_EQ(score->ScoreText->color, Color::yellow());
  Text* pit = score->BonusDisplays[1];
  EXPECT_TRUE(pit->gameObject()->activeSelf());
  EXPECT_EQ(pit->text, "Pit Stop +300");
  EXPECT_EQ(Color(pit->color.r, pit->color.g, pit->color.b, 1), Color::yellow());
  EXPECT_FLOAT_EQ(pit->color.a, 1.0f);
  Seconds(0.8);
  EXPECT_NEAR(pit->color.a, 0.4f, 0.05f);
  Seconds(0.3);
  EXPECT_FALSE(pit->gameObject()->activeSelf());
}

// ---- Crates ----

TEST_F(ScoreTest, TheRunsCratesAreAddedToTheStoredCountsOnce) {
  GameData::SetInt(CrateKey(CrateType::Rookie), 1);
  StartRun();
  SM::CrateBonus(CrateType::Rookie, "Rookie Crate");
  SM::CrateBonus(CrateType::Rookie, "Rookie Crate");
  SM::CrateBonus(CrateType::Legend, "Legend Crate");
  EXPECT_EQ(score->crates, (std::array<int, kCrateTypeCount>{2, 0, 0, 0, 1}));
  score->SaveCrates();
  score->SaveCrates();
  EXPECT_EQ(GameData::GetInt(CrateKey(CrateType::Rookie)), 3);
  EXPECT_EQ(GameData::GetInt(CrateKey(CrateType::Legend)), 1);
  EXPECT_FALSE(GameData::HasKey(CrateKey(CrateType::Pro)));
  EXPECT_EQ(score->crates, (std::array<int, kCrateTypeCount>{}));
  // A fresh run starts with none.
  SM::CrateBonus(CrateType::Pro, "Pro Crate");
  StartRun();
  EXPECT_EQ(score->crates, (std::array<int, kCrateTypeCount>{}));
}

}  // namespace
}  // namespace ovalon::test
