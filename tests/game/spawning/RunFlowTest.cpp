// The spawner through the game flow: racers behind the menu, a full spawn round the start of a run, pickups
// cleared at the wreck while racers keep coming round it, a resume without a full spawn, and everything back
// in its pools for the menu.
#include <gtest/gtest.h>

#include "SpawnerScene.h"
#include "game/cars/PlayerHealth.h"
#include "support/ModeTuning.h"

#include <algorithm>
#include <vector>

namespace ovalon::test {
namespace {

using GM = GameplayManager;

class SpawnerRunFlow : public SpawnerScene {
 protected:
  SpawnerRunFlow() { racers = 20; }
  void SetUp() override {
    SpawnerScene::SetUp();
    car->GetComponent<Rigidbody>()->SetKinematic(false);  // the car drives in this test
    health = car->AddComponent<PlayerHealth>();
    flow = Object("GameplayManager")->AddComponent<GameplayManager>();
    modes.StartTheta(GameMode::Ovalon, 1.0f);
    for (SingletonHelper* m : std::initializer_list<SingletonHelper*>{health, flow}) m->SetInstance();
    for (SingletonHelper* m : std::initializer_list<SingletonHelper*>{health, flow}) m->Initialize();
  }
  size_t Collectables() const {
    return spawner->spawnedCoins.size() + spawner->spawnedPowerups.size() + spawner->spawnedCrates.size();
  }
  // Whether every spawned racer lies within the band of angles from `from` to `to` (radians, along growing
  // angles), each on its own lane.
  bool RacersBetween(float from, float to) const {
    for (const auto& entry : spawner->spawnedRacers) {
      const float a = MathExtension::mod(ThetaOf(*entry.value) - from, kTwoPi);
      if (a > MathExtension::mod(to - from, kTwoPi) + 1e-3f) return false;
    }
    return true;
  }

  PlayerHealth* health = nullptr;
  GameplayManager* flow = nullptr;
};

TEST_F(SpawnerRunFlow, TheSpawnerFollowsTheMenuTheRunTheWreckAndTheResume) {
  // The menu: a full spawn ahead of angle 0, then racers keep coming from there.
  EXPECT_EQ(RunState::state(), GM::GameState::MainMenu);
  Frames(2);
  ASSERT_FALSE(spawner->spawnedRacers.empty());
  EXPECT_TRUE(RacersBetween(0.0f, ObstacleSpawner::spawnAheadByABS));
  Seconds(3.0);
  EXPECT_EQ(Collectables(), 0u);

  // A run: everything from the menu goes, then the track fills ahead of the start.
  flow->StartNewRun();
  EXPECT_TRUE(spawner->spawnedRacers.empty());
  Frames(2);
  ASSERT_FALSE(spawner->spawnedRacers.empty());
  const float start = flow->PlayerStartTheta();
  EXPECT_TRUE(RacersBetween(start + Mathf::PI / 4 - 0.01f, start + ObstacleSpawner::spawnAheadByABS));
  Seconds(4.1);
  ASSERT_TRUE(GM::isRunStarted());
  // A player who keeps to the middle lane.
  player->SetEnabled(false);
  driver->SetEnabled(true);
  Seconds(8.0);
  ASSERT_TRUE(GM::isPlaying());
  EXPECT_GT(Collectables(), 0u);

  // The wreck: pickups off the track at once; racers stay and more come round the wreck.
  const size_t racersAtWreck = spawner->spawnedRacers.size();
  health->Wreck();
  EXPECT_EQ(RunState::state(), GM::GameState::Ended);
  EXPECT_EQ(Collectables(), 0u);
  EXPECT_EQ(spawner->spawnedRacers.size(), racersAtWreck);
  // Racers appear 29.5 degrees behind the wreck.
  std::vector<GameObject*> known;
  for (const auto& entry : spawner->spawnedRacers) known.push_back(entry.key);
  int newcomers = 0;
  for (int frame = 0; frame < 150; ++frame) {
    Frames(1);
    for (const auto& entry : spawner->spawnedRacers) {
      if (std::find(known.begin(), known.end(), entry.key) != known.end()) continue;
      known.push_back(entry.key);
      ++newcomers;
      EXPECT_NEAR(SignedAngle(track->GetPlayerTheta(), ThetaOf(*entry.value)),
                  -ObstacleSpawner::runEndedSpawnBehindByABS, 0.02f);
    }
  }
  EXPECT_GE(newcomers, 1);
  EXPECT_EQ(Collectables(), 0u);

  // The resume: cleared for the countdown, no full spawn after it, pickups again later.
  flow->ResumeRun();
  EXPECT_TRUE(spawner->spawnedRacers.empty());
  Seconds(4.2);  // the countdown runs in real time
  ASSERT_EQ(RunState::state(), GM::GameState::Playing);
  player->SetEnabled(false);
  driver->SetEnabled(true);
  Frames(2);
  EXPECT_LE(spawner->spawnedRacers.size(), 1u);
  Seconds(12.0);
  EXPECT_FALSE(spawner->spawnedRacers.empty());

  // Back to the menu: all pooled, the road clean, the menu's racers again.
  decals->SpawnDecal(car->transform()->position(), DecalTypes::Oil);
  flow->StartMenuAnimations();
  EXPECT_TRUE(spawner->spawnedRacers.empty());
  EXPECT_EQ(Collectables(), 0u);
  EXPECT_TRUE(decals->UsedDecals().empty());
  Frames(2);
  EXPECT_FALSE(spawner->spawnedRacers.empty());
}

}  // namespace
}  // namespace ovalon::test
