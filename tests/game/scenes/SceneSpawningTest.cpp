// The spawner at work in the gameplay scene: racers circulating behind the menu, a run's track filled
// ahead of the player and cleared behind, the pit lane's triggers and its pit-stop zone, and a steady run
// with a full field that allocates nothing per frame or per physics step.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "engine/core/Scene.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerHealth.h"
#include "game/cars/RacerController.h"
#include "game/customization/CarBody.h"
#include "game/data/Statistics.h"
#include "game/scenes/SceneTuning.h"
#include "game/scenes/SpawnerTuning.h"
#include "game/sim/RunEventLines.h"
#include "game/spawning/GroundDecals.h"
#include "game/spawning/ObstacleSpawner.h"
#include "game/spawning/PitPoints.h"
#include "support/AllocationCounter.h"
#include "support/RunEventListening.h"

namespace ovalon::test {
namespace {

constexpr float kTwoPi = 2.0f * Mathf::PI;

// Counts the reported events by type and bonus name.
class EventTally : public RunEventSink {
 public:
  void OnRunEvent(const RunEvent& event) override {
    ++byType[std::string(event.type)];
    for (const RunEventField& f : event.fields)
      if (event.type == "bonus" && f.key == "name") ++bonuses[std::string(f.s)];
  }
  std::map<std::string, int> byType, bonuses;
};

class SceneSpawningTest : public SceneFixture {
 protected:
  void TearDown() override {
    ListenToRunEvents(nullptr);
    SceneFixture::TearDown();
  }
  static ObstacleSpawner* spawner() { return ObstacleSpawner::instance; }
  static float PlayerTheta() { return TrackManager::instance->GetPlayerTheta(); }
  // How far `theta` lies ahead of the player in the driving direction, in [0, 2 pi).
  static float Ahead(float theta) {
    const float d = MathExtension::mod(theta - PlayerTheta(), kTwoPi);
    return GM::isRightTurn() ? MathExtension::mod(-d, kTwoPi) : d;
  }
  // After "Go!": the car's own AI driver holds it on the middle lane (a finger on the screen would steer it
  // about, and the faster it goes the wider it slides) at the speed the run has reached, and the run goes on
  // whatever the racers do to it.
  static void HoldTheMiddleLane() {
    PlayerHealth::instance->invincible = true;
    PlayerController::instance->SetEnabled(false);
    RacerController* ai = GM::instance->m_playerCarAI;
    ai->SetEnabled(true);
    ai->SetTheta(TrackManager::instance->GetPlayerTheta(), TrackManager::instance->avgXRadius,
                 TrackManager::instance->avgZRadius, true);
  }
  // A car its physics gave up on (a pile-up threw it about, it stalled against the wall) is put back on
  // the lane where it is, as a resume would.
  void Drive(double seconds) {
    CarPhysics* physics = PlayerController::instance->m_carPhysics;
    Rigidbody* body = car()->gameObject()->GetComponent<Rigidbody>();
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) {
      m_stalled = body->velocity().magnitude() < 3.0f ? m_stalled + 1 : 0;
      if (physics->isWrecked || m_stalled > 60) {
        physics->isWrecked = false;
        physics->wreckCause = WreckCause::None;
        GM::instance->m_playerCarAI->SetTheta(TrackManager::instance->GetPlayerTheta(),
                                              TrackManager::instance->avgXRadius, TrackManager::instance->avgZRadius,
                                              true);
        m_stalled = 0;
        ++putBack;
      }
      physics->speed = PlayerController::instance->speed();
      PlayerHealth::instance->invincible = true;  // (the end of a metal powerup takes it away)
      Engine::Frame(kDt);
    }
  }
  int putBack = 0;

 private:
  int m_stalled = 0;
};

TEST_F(SceneSpawningTest, RacersCirculateBehindTheMenuInTheRacersBodies) {
  LoadScene(true);
  const SpawnerTuning tuning = SpawnerTuning::Load();
  const TrackTuning track = TrackTuning::Load();
  ASSERT_TRUE(spawner());
  EXPECT_EQ(static_cast<int>(spawner()->pooledRacers.size() + spawner()->spawnedRacers.size()), tuning.racerCount);
  Frames(8);
  EXPECT_EQ(RunState::state(), GM::GameState::MainMenu);
  EXPECT_FALSE(GM::playerActive());
  std::map<GameObject*, Vector3> before;
  std::vector<std::string> bodies;
  for (const auto& entry : spawner()->spawnedRacers) {
    before[entry.key] = entry.key->transform()->position();
    if (const CarBody* body = entry.value->m_carPhysics->m_carBody) bodies.push_back(body->gameObject()->name);
  }
  EXPECT_GE(before.size(), 5u);
  std::sort(bodies.begin(), bodies.end());
  EXPECT_GE(std::unique(bodies.begin(), bodies.end()) - bodies.begin(), 2) << "the racers wear several bodies";
  Frames(1);
  int driving = 0;
  for (const auto& [racer, at] : before) {
    if (!racer->activeSelf()) continue;  // gone back to the pool, out of range
    const Vector3 p = racer->transform()->position();
    EXPECT_GT(p.y, -0.5f);
    // Between the pit lane's inner side and the outer wall.
    const float out = std::hypot(p.x / track.outerWallXRadius(), p.z / track.outerWallZRadius());
    const float in = std::hypot(p.x / (track.pitLaneXRadius - 4), p.z / (track.pitLaneZRadius - 4));
    EXPECT_LT(out, 1.0f);
    EXPECT_GT(in, 1.0f);
    driving += (p - at).magnitude() > 15.0f;
  }
  EXPECT_GE(driving, 4) << "they drive at about the minimum speed";
  // The loop goes on: racers keep coming round while others go back to the pool.
  size_t least = 100;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    least = std::min(least, spawner()->spawnedRacers.size());
  }
  EXPECT_GE(least, 4u);
}

TEST_F(SceneSpawningTest, ARunFillsTheTrackAheadAndClearsItBehind) {
  LoadScene(true);
  EventTally events;
  ListenToRunEvents(&events);
  StartRunAndCountDown();
  HoldTheMiddleLane();
  // The full spawn at the start: racers spread ahead, none behind.
  int ahead = 0;
  for (const auto& entry : spawner()->spawnedRacers) {
    const float a = Ahead(TrackManager::instance->GetTheta(entry.key->transform()->position()));
    ahead += a > 0.1f && a < ObstacleSpawner::spawnAheadByABS + 0.3f;
  }
  EXPECT_GE(ahead, 3);
  spawner()->SpawnCrate();  // one crate for sure (they are rare)
  ASSERT_EQ(spawner()->spawnedCrates.size(), 1u);
  EXPECT_NEAR(Ahead(TrackManager::instance->GetTheta((*spawner()->spawnedCrates.begin())->position())),
              ObstacleSpawner::spawnAheadByABS, 0.05f);

  // Samples four times a second: what is on the track, and where what went away was.
  std::map<GameObject*, float> coins, boxes, racers;
  int coinsSeen = 0, boxesSeen = 0, racersSeen = 0, goneBehind = 0;
  bool crateGone = false;
  auto vanished = [&](std::map<GameObject*, float>& seen, const auto& now, bool collectable) {
    for (auto it = seen.begin(); it != seen.end();) {
      if (now.contains(it->first)) {
        ++it;
        continue;
      }
      // Gone since the last sample: out of range behind the player (or beyond the range ahead), or, for a
      // pickup, collected.
      // (A racer judges the range by its angle on its own lane, a little off the track's angle.)
      const float a = Ahead(it->second);
      const float slack = collectable ? 0.02f : 0.15f;
      const bool behind = a > Mathf::PI && kTwoPi - a >= ObstacleSpawner::maxThetaBehindABS - slack;
      const bool farAhead = a < Mathf::PI && a >= ObstacleSpawner::maxThetaAheadABS - 0.15f;
      if (!collectable) {
        EXPECT_TRUE(behind || farAhead) << "a racer went away " << a << " rad ahead";
      }
      goneBehind += behind;
      it = seen.erase(it);
    }
  };
  float driven = Progress();
  for (int sample = 0; sample < 4 * 45; ++sample) {
    Drive(0.25);
    driven = Progress();
    vanished(coins, spawner()->spawnedCoins, true);
    vanished(boxes, spawner()->spawnedPowerups, true);
    vanished(racers, spawner()->spawnedRacers, false);
    for (const auto& e : spawner()->spawnedCoins) coinsSeen += coins.insert({e.key, e.value}).second;
    for (const auto& e : spawner()->spawnedPowerups) boxesSeen += boxes.insert({e.key, e.value}).second;
    for (const auto& e : spawner()->spawnedRacers)
      racersSeen += racers.insert_or_assign(e.key, TrackManager::instance->GetTheta(e.key->transform()->position()))
                        .second;
    // Every coin lies in range: spawned on the spawn line ahead and pooled at the next tick once more than
    // the range ahead (a racer may knock the car back a little) or behind the car.
    for (const auto& e : spawner()->spawnedCoins) {
      const float a = Ahead(e.value);
      EXPECT_TRUE(a <= ObstacleSpawner::maxThetaAheadABS + 0.25f || a >= kTwoPi - 1.6f) << a;
    }
    crateGone = crateGone || spawner()->spawnedCrates.empty();
  }
  EXPECT_TRUE(GM::isPlaying());
  EXPECT_GT(driven, 2 * Mathf::PI) << "the car lapped the oval";
  EXPECT_GE(racersSeen, 12) << "racers keep coming";
  EXPECT_GE(coinsSeen, 15) << "coin streaks";
  EXPECT_GE(boxesSeen, 4) << "powerup rows";
  EXPECT_TRUE(crateGone) << "the crate was collected or left behind";
  EXPECT_GE(goneBehind, 10) << "what the player passes goes back to the pools";
  EXPECT_GE(events.byType["overtake"] + events.bonuses["Overtake"], 1);
  // Every pooled object is in exactly one of its pool's lists.
  EXPECT_EQ(spawner()->pooledCoins.size() + spawner()->spawnedCoins.size(),
            static_cast<size_t>(ObstacleSpawner::COIN_COUNT));
  const GroundDecals* decals = GroundDecals::instance;
  ASSERT_NE(decals, nullptr);
  EXPECT_EQ(decals->UsedDecals().size() + decals->UnusedDecals().size(), static_cast<size_t>(GroundDecals::DecalLimit));
}

// Moves a car, keeping its speed along the new heading.
void Teleport(GameObject* car, float theta, Ellipse lane, float speed) {
  const Vector3 here = TrackManager::Evaluate(theta, lane.xRadius, lane.zRadius);
  const Vector3 ahead = TrackManager::Evaluate(theta + 0.05f, lane.xRadius, lane.zRadius);
  const Quaternion heading = Quaternion::LookRotation(ahead - here);
  auto* body = car->GetComponent<Rigidbody>();
  car->transform()->SetPositionAndRotation(here, heading);
  body->SetPosition(here);
  body->SetRotation(heading);
  body->SetVelocity((ahead - here).normalized() * speed);
}

TEST_F(SceneSpawningTest, RacersTurnIntoThePitsAndOutAgainAndThePlayersPitStopScores) {
  LoadScene(true);
  EventTally events;
  ListenToRunEvents(&events);
  StartRunAndCountDown();
  PlayerHealth::instance->invincible = true;
  ObstacleSpawner::noDespawning = true;  // the racer is moved about away from the player
  TrackManager* track = TrackManager::instance;
  const SpawnerTuning tuning = SpawnerTuning::Load();
  const float stalls = TrackTuning::Load().stalls.centreAngle;
  const Ellipse pits{track->pitLaneXRadius, track->pitLaneZRadius};

  // A racer on the inner lane just before the entrance turns into the pit lane.
  RacerController* racer = spawner()->SpawnRacerAtTheta(stalls - tuning.pitLane.entranceBefore - 0.12f, 20.0f);
  ASSERT_TRUE(racer);
  const Ellipse inner = track->GetEllipse(0.08f);
  racer->SetTheta(stalls - tuning.pitLane.entranceBefore - 0.12f, inner.xRadius, inner.zRadius, true);
  ASSERT_FALSE(racer->inPits);
  Frames(2.0);
  EXPECT_FLOAT_EQ(racer->XRadius, pits.xRadius);
  EXPECT_FLOAT_EQ(racer->ZRadius, pits.zRadius);
  // A racer in the pits just before the exit comes out onto the inner half of the track.
  racer->SetTheta(stalls + tuning.pitLane.exitAfter - 0.12f, pits.xRadius, pits.zRadius, true);
  ASSERT_TRUE(racer->inPits);
  Frames(2.0);
  const float width = (racer->XRadius - track->minXRadius) / (track->maxXRadius - track->minXRadius);
  EXPECT_GE(width, 0.0f);
  EXPECT_LE(width, 0.5f);
  ObstacleSpawner::noDespawning = false;

  // The player's car driven down the pit lane past the stalls scores one pit stop.
  GameObject* car = PlayerController::instance->gameObject();
  Teleport(car, stalls - 0.3f, pits, 20.0f);
  GM::instance->m_playerCarAI->SetEnabled(true);
  PlayerController::instance->SetEnabled(false);
  GM::instance->m_playerCarAI->SetTheta(stalls - 0.3f, pits.xRadius, pits.zRadius, true);
  for (int i = 0; i < 3.0 / kDt && events.byType["pit_stop"] == 0; ++i) Engine::Frame(kDt);
  EXPECT_EQ(events.byType["pit_stop"], 1);
  EXPECT_EQ(events.bonuses["Pit Stop"], 1);
  // Once through the zone: the next stop is two seconds away at least.
  EXPECT_FALSE(FindObjectOfType<PitPoints>()->canPit);
}

TEST_F(SceneSpawningTest, ASteadyRunWithAFullFieldAllocatesNothing) {
  LoadScene(true);
  StartRunAndCountDown();
  HoldTheMiddleLane();
  const int objects = SceneManager::GetActiveScene()->objectCount();
  // Warm-up: every pool used, every racer come and gone, every clock digit drawn once, every message slot
  // has shown a long message, the lap counter has reached two digits, the physics has met its biggest
  // pile-up.
  Drive(150);
  // A fresh save: the first count of a statistic stores its key, once in a player's life; counts a run
  // makes only now and then are made here once, as a player's save already holds them.
  for (const IntStatistic* stat : {&Statistics::PitStops, &Statistics::CratesCollected, &Statistics::CarsWrecked,
                                   &Statistics::ShrunkCarsWrecked, &Statistics::MetalCarsWrecked,
                                   &Statistics::CarsFrozen, &Statistics::CarsExploded, &Statistics::RandomUsed,
                                   &Statistics::PowerupsUsed, &Statistics::RepairsUsed, &Statistics::MetalUsed,
                                   &Statistics::BoomsUsed, &Statistics::ShrinkUsed, &Statistics::MultipliersUsed,
                                   &Statistics::FreezesUsed, &Statistics::MagnetsUsed, &Statistics::TurbosUsed})
    *stat += 0;
  for (const DoubleStatistic* stat : {&Statistics::AirTime, &Statistics::OilTime}) *stat += 0;
  // Every letter a bonus message could show has been measured and drawn once at the size it is drawn at (a run that
  // has yet to score some bonus would meet its letters for the first time here, once in a player's life).
  std::vector<Text*> texts;
  FindObjectsOfType(texts, true);
  for (Text* text : texts)
    if (Font* font = text->activeFont(); font && text->appliedFontSize() > 0 && text->gameObject()->name == "Bonus")
      for (char32_t c = 32; c < 127; ++c)
        for (bool bold : {false, true}) {
          font->GetAdvance(c, text->appliedFontSize(), bold);
          font->GetGlyph(c, text->appliedFontSize(), bold);
        }
  size_t mostRacers = 0, mostCoins = 0;
  int64_t allocations = 0;
  const int64_t steps = Time::fixedStepCount();
  {
    AllocationCounter::Scope scope;
    for (int second = 0; second < 20; ++second) {
      Drive(1);
      mostRacers = std::max(mostRacers, spawner()->spawnedRacers.size());
      mostCoins = std::max(mostCoins, spawner()->spawnedCoins.size());
    }
    allocations = scope.count();
  }
  EXPECT_GT(Time::fixedStepCount() - steps, 900);
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(SceneManager::GetActiveScene()->objectCount(), objects) << "nothing made or destroyed in a run";
  EXPECT_TRUE(GM::isPlaying());
  EXPECT_GE(mostRacers, 5u) << "a busy field";
  EXPECT_GE(mostCoins, 3u);
}

}  // namespace
}  // namespace ovalon::test
