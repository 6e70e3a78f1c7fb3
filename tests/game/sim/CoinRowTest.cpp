// The player's car driving through a row of coins in the real stadium, every mode: it collects every coin
// of the row; none slips through between two physics steps, at the car's full speed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PlayerHealth.h"
#include "game/core/TrackManager.h"
#include "game/flow/GameplayManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/sim/SimTestTrack.h"
#include "game/sim/Simulator.h"
#include "game/spawning/Coin.h"
#include "game/spawning/ObstacleSpawner.h"
#include "support/FreshStore.h"

namespace ovalon::test {
namespace {

class CoinRowTest : public FreshStore, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    FreshStore::SetUp();
    RegisterSimScenes();
    options.scene = "Gameplay";
    options.mode = GetParam();
    options.bot = "lane:0.5";
    options.seconds = 300;
    options.dt = 0.02;
    options.quiet = true;
    options.dataDir = folder.path();
    // No racers, boxes or crates: nothing pushes the car off its line.
    ObstacleSpawner::challengeRules = &nothingButCoins;
  }
  void TearDown() override {
    ObstacleSpawner::challengeRules = nullptr;
    sim.Finish(nullptr);
    FreshStore::TearDown();
  }
  // Starts a run and drives it past "Go!", up to speed, with the track cleared.
  void StartRun() {
    std::string error;
    ASSERT_TRUE(sim.Begin(options, &error)) << error;
    PlayFor(5.0);
    ASSERT_TRUE(ObstacleSpawner::instance && PlayerController::instance && ScoreManager::instance);
    ASSERT_TRUE(GameplayManager::isPlaying());
    if (PlayerHealth::instance) PlayerHealth::instance->invincible = true;
    ObstacleSpawner::instance->PoolAll();
  }
  bool Step() { return sim.Step(); }
  void PlayFor(double seconds) {
    const double end = Time::timeAsDouble() + seconds;
    while (Time::timeAsDouble() < end && Step()) {
    }
  }
  static Vector3 CarPosition() { return PlayerController::instance->GetComponent<Rigidbody>()->position(); }

  static inline const ChallengeSpawnRules nothingButCoins{
      .spawnRacers = false, .spawnDefaultPowerups = false, .spawnCrates = false};
  SimOptions options;
  Simulator sim;
};

TEST_P(CoinRowTest, ACarDrivingThroughARowCollectsEveryCoin) {
  constexpr int kCoins = 8;
  constexpr int kStepsApart = 5;  // about 2.5 m at the car's speed
  constexpr int kFirstAfter = 15;
  // A first run finds where the car goes: the run is the same every time, and coins do not steer it.
  StartRun();
  std::vector<Vector3> path;
  for (int i = 0; i < kFirstAfter + kCoins * kStepsApart && Step(); ++i) path.push_back(CarPosition());
  ASSERT_EQ(path.size(), static_cast<size_t>(kFirstAfter + kCoins * kStepsApart));
  sim.Finish(nullptr);

  // The second run lays a row of coins on that path and drives through it.
  StartRun();
  ObstacleSpawner* spawner = ObstacleSpawner::instance;
  const size_t already = spawner->spawnedCoins.size();
  const Ellipse lane = TrackManager::instance->GetEllipse(0.5f);
  // Spawned at the car's angle round the oval (the spawner takes coins back once they are far behind).
  for (int i = 0; i < kCoins; ++i)
    spawner->SpawnCoin(TrackManager::instance->GetPlayerTheta(), lane.xRadius, lane.zRadius);
  ASSERT_EQ(spawner->spawnedCoins.size(), already + kCoins);
  std::vector<GameObject*> row;
  for (size_t i = already; i < spawner->spawnedCoins.size(); ++i) {
    GameObject* coin = spawner->spawnedCoins.at(i).key;
    Vector3 at = path[static_cast<size_t>(kFirstAfter) + row.size() * kStepsApart];
    at.y = coin->transform()->position().y;
    coin->transform()->SetPosition(at);
    row.push_back(coin);
  }
  const int coinsBefore = ScoreManager::instance->coins;
  PlayFor(0.02 * (kFirstAfter + kCoins * kStepsApart) + 0.3);
  ASSERT_TRUE(GameplayManager::isPlaying());
  std::string left;
  for (GameObject* coin : row) left += coin->activeSelf() ? "o" : "-";
  EXPECT_EQ(left, std::string(kCoins, '-')) << "o: a coin the car drove through and left on the track";
  EXPECT_GE(ScoreManager::instance->coins - coinsBefore, kCoins * Coin::coinValue);  // collected, not taken back
}

INSTANTIATE_TEST_SUITE_P(Modes, CoinRowTest, ::testing::Values("Ovalon", "Dustara", "Mirrex"));

}  // namespace
}  // namespace ovalon::test
