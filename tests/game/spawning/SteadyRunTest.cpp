// A steady run: the player's car laps on the middle lane while the spawner keeps racers, boxes, coins,
// crates and oil coming and going. Everything is recycled: no object is made during the run and, once it
// has warmed up, no frame or physics step touches the heap.
#include <gtest/gtest.h>

#include <algorithm>

#include "SpawnerScene.h"
#include "game/data/Statistics.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

using GM = GameplayManager;

class SteadyRunTest : public SpawnerScene {
 protected:
  SteadyRunTest() { racers = 20; }
};

TEST_F(SteadyRunTest, SpawningAndPoolingRecycleEverythingWithoutAllocating) {
  RecordingPowerups powerups;
  powerups.acquired.reserve(4096);
  powerups.magnet = true;  // coins fly to the car too
  PowerupReceiver::current.Set(&powerups, scene());
  RunState::SetState(GM::GameState::Playing);
  player->runTime = 60.0f;  // late enough in a run for oil racers
  // The car laps on the middle lane, held there by its AI driver.
  car->GetComponent<Rigidbody>()->SetKinematic(false);
  physics->speed = player->minSpeed();
  driver->SetEnabled(true);
  driver->SetTheta(0.0f, track->avgXRadius, track->avgZRadius, true);
  spawner->StartGameplaySpawnLoop(true);
  const int objects = scene()->objectCount();

  Seconds(60.0);  // warm-up: every pool has been used and every list has grown to its size
  // A fresh save: the first count of a statistic loads the save and stores its key, once in a player's
  // life; the counts a box makes are made here once, as a player's save already holds them.
  for (const IntStatistic* stat : {&Statistics::RandomUsed, &Statistics::PowerupsUsed}) *stat += 0;
  size_t mostRacers = 0, mostCoins = 0, mostBoxes = 0, mostDecals = 0;
  const size_t pickedUpBefore = powerups.acquired.size();
  int64_t allocations = 0;
  {
    AllocationCounter::Scope scope;
    for (int second = 0; second < 60; ++second) {
      Seconds(1.0);
      mostRacers = std::max(mostRacers, spawner->spawnedRacers.size());
      mostCoins = std::max(mostCoins, spawner->spawnedCoins.size());
      mostBoxes = std::max(mostBoxes, spawner->spawnedPowerups.size());
      mostDecals = std::max(mostDecals, decals->UsedDecals().size());
    }
    allocations = scope.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(scene()->objectCount(), objects);
  // The run was busy.
  EXPECT_GE(mostRacers, 5u);
  EXPECT_GE(mostCoins, 3u);
  EXPECT_GE(mostBoxes, 1u);
  EXPECT_GT(powerups.acquired.size() + mostDecals, pickedUpBefore);
  // Every object is in exactly one of its pool's two lists.
  EXPECT_EQ(spawner->pooledRacers.size() + spawner->spawnedRacers.size(), 20u);
  EXPECT_EQ(spawner->pooledCoins.size() + spawner->spawnedCoins.size(), static_cast<size_t>(ObstacleSpawner::COIN_COUNT));
  EXPECT_EQ(spawner->pooledPowerups.size() + spawner->spawnedPowerups.size(), 24u);
  EXPECT_EQ(spawner->pooledCrates.size() + spawner->spawnedCrates.size(), 4u);
  EXPECT_EQ(decals->UsedDecals().size() + decals->UnusedDecals().size(), 50u);
  for (const auto& racer : spawner->spawnedRacers) EXPECT_FALSE(spawner->pooledRacers.contains(racer.key));
}

}  // namespace
}  // namespace ovalon::test
