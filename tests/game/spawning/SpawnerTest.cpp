// The spawner: the range round the player in both directions and its swap in Mirrex, where racers appear,
// the full spawn, the oil racer, coin streaks and powerup rows, and the pools never growing in a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SpawnerScene.h"

namespace ovalon::test {
namespace {

using GM = GameplayManager;
constexpr float kDeg = Mathf::PI / 180.0f;

class SpawnerTest : public SpawnerScene {
 protected:
  void Play(GM::GameMode mode, float playerTheta) {
    RunState::SetMode(mode);
    RunState::SetState(GM::GameState::Playing);
    PlaceCar(playerTheta);
  }
  // The spawned coins' angles, sorted from the spawn line back towards the player (Ovalon: falling).
  std::vector<float> CoinThetas() const {
    std::vector<float> out;
    for (const auto& coin : spawner->spawnedCoins) out.push_back(coin.value);
    std::sort(out.begin(), out.end(), std::greater<float>());
    return out;
  }
  ChallengeSpawnRules rules;
};

TEST_F(SpawnerTest, RangeLimitsInBothDirectionsSwapInMirrex) {
  struct Case {
    GM::GameMode mode;
    float degreesAhead;  // along growing angles from the player
    bool outOfRange;
  };
  const Case cases[] = {
      {GM::GameMode::Ovalon, 119, false}, {GM::GameMode::Ovalon, 121, true},
      {GM::GameMode::Ovalon, -29, false}, {GM::GameMode::Ovalon, -31, true},
      {GM::GameMode::Dustara, 119, false}, {GM::GameMode::Dustara, -31, true},
      // Mirrex drives towards falling angles: 30 degrees on the growing side, 120 on the other.
      {GM::GameMode::Mirrex, 29, false},  {GM::GameMode::Mirrex, 31, true},
      {GM::GameMode::Mirrex, -119, false}, {GM::GameMode::Mirrex, -121, true},
  };
  const float p = 0.3f;  // close to 0, so the limits cross the wrap-around
  for (const Case& c : cases) {
    Play(c.mode, p);
    EXPECT_EQ(spawner->isOutOfRange(p + c.degreesAhead * kDeg), c.outOfRange)
        << GM::ModeName(c.mode) << " " << c.degreesAhead << " degrees";
  }
  // Outside a run Mirrex keeps the left-turn limits (the menu's racers drive round the usual way).
  RunState::SetState(GM::GameState::MainMenu);
  ASSERT_EQ(RunState::mode(), GM::GameMode::Mirrex);
  EXPECT_TRUE(spawner->isOutOfRange(p - 31 * kDeg));
  EXPECT_FALSE(spawner->isOutOfRange(p + 100 * kDeg));
  ObstacleSpawner::noDespawning = true;
  EXPECT_FALSE(spawner->isOutOfRange(p + 180 * kDeg));
}

TEST_F(SpawnerTest, OutOfRangePickupsArePooledAtTheNextTick) {
  const float p = 1.0f;
  Play(GM::GameMode::Ovalon, p);
  spawner->racerCount = 0;
  const Ellipse mid = track->GetEllipse(0.5f);
  GameObject* keptBox = spawner->SpawnPowerup(mid.xRadius, mid.zRadius, p + 119 * kDeg);
  GameObject* farBox = spawner->SpawnPowerup(mid.xRadius, mid.zRadius, p + 121 * kDeg);
  spawner->SpawnCoin(p - 29 * kDeg, mid.xRadius, mid.zRadius);
  spawner->SpawnCoin(p - 31 * kDeg, mid.xRadius, mid.zRadius);
  ASSERT_EQ(spawner->spawnedPowerups.size(), 2u);
  ASSERT_EQ(spawner->spawnedCoins.size(), 2u);
  std::vector<GameObject*> coins;
  for (const auto& coin : spawner->spawnedCoins) coins.push_back(coin.key);

  spawner->StartGameplaySpawnLoop(false);
  Seconds(3.9);  // the first tick comes 4 to 6 s after the start
  EXPECT_TRUE(farBox->activeSelf());
  EXPECT_TRUE(coins[1]->activeSelf());
  Seconds(2.2);
  EXPECT_TRUE(keptBox->activeSelf());
  EXPECT_TRUE(spawner->spawnedPowerups.contains(keptBox));
  EXPECT_FALSE(farBox->activeSelf());
  EXPECT_FALSE(spawner->spawnedPowerups.contains(farBox));
  EXPECT_TRUE(coins[0]->activeSelf());
  EXPECT_FALSE(coins[1]->activeSelf());
  EXPECT_TRUE(spawner->pooledCoins.contains(coins[1]));
}

TEST_F(SpawnerTest, RacersComeFromAheadOrBehindAndNeverFromBehindInMirrex) {
  struct Case {
    GM::GameMode mode;
    float behindRate;
    float expectedOffset;  // from the player, along growing angles
    bool faster;           // than the player
  };
  const Case cases[] = {
      {GM::GameMode::Ovalon, 1.0f, -ObstacleSpawner::spawnBehindBy, true},
      {GM::GameMode::Ovalon, 0.0f, ObstacleSpawner::spawnAheadByABS, false},
      {GM::GameMode::Mirrex, 1.0f, -ObstacleSpawner::spawnAheadByABS, false},
      {GM::GameMode::Mirrex, 0.0f, -ObstacleSpawner::spawnAheadByABS, false},
  };
  rules.customOilRate = 0.0f;
  ObstacleSpawner::challengeRules = &rules;
  const float p = 2.0f;
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) {  // ahead, half of them come down the pit lane
      spawner->PoolAll();
      Play(c.mode, p);
      rules.customSpawnBehindRate = c.behindRate;
      RacerController* racer = spawner->SpawnRacerGameplay();
      ASSERT_NE(racer, nullptr);
      EXPECT_NEAR(SignedAngle(p, ThetaOf(*racer)), c.expectedOffset, 1e-3f) << GM::ModeName(c.mode);
      EXPECT_EQ(racer->m_carPhysics->speed > player->speed(), c.faster) << GM::ModeName(c.mode);
      EXPECT_TRUE(spawner->isRacer(racer->gameObject()));
    }
  }
}

TEST_F(SpawnerTest, MirrexFullSpawnStartsJustAheadAndLeavesTheMiddleFree) {
  const float p = 0.5f;
  Play(GM::GameMode::Mirrex, p);
  spawner->DoFullSpawn(p, -0.01f, true);
  ASSERT_GE(spawner->spawnedRacers.size(), 3u);
  float nearest = -10.0f;
  for (const auto& entry : spawner->spawnedRacers) {
    const RacerController& racer = *entry.value;
    const float offset = SignedAngle(p, ThetaOf(racer));
    EXPECT_LE(offset, -0.0099f);
    EXPECT_GT(offset, -ObstacleSpawner::spawnAheadByABS);
    nearest = std::max(nearest, offset);
    const float width = (racer.XRadius - track->minXRadius) / (track->maxXRadius - track->minXRadius);
    EXPECT_TRUE(width <= 0.2f + 1e-4f || width >= 0.8f - 1e-4f) << width;
    // Oncoming: they drive the left-turn way, towards the player.
    EXPECT_FALSE(racer.reversed);
    EXPECT_LT(racer.m_carPhysics->speed, player->speed());
  }
  EXPECT_NEAR(nearest, -0.01f, 1e-3f);
}

TEST_F(SpawnerTest, OilRacerOnlyAheadAfterEightSecondsAndOneAtATime) {
  rules.customOilRate = 1.0f;  // every racer that may be the oil racer is
  ObstacleSpawner::challengeRules = &rules;
  const float p = 1.0f;
  struct Case {
    float runTime;
    bool behind;
    bool oil;
  };
  const Case cases[] = {{0.0f, false, false}, {7.9f, false, false}, {8.1f, true, false}, {8.1f, false, true}};
  for (const Case& c : cases) {
    spawner->PoolAll();
    Play(GM::GameMode::Ovalon, p);
    player->runTime = c.runTime;
    RacerController* racer = spawner->SpawnRacerAtTheta(p + 0.5f, c.behind);
    ASSERT_NE(racer, nullptr);
    EXPECT_EQ(spawner->oilRacer == racer, c.oil) << c.runTime;
    EXPECT_EQ(racer->m_carPhysics->speed == player->speed() * 0.6f, c.oil) << c.runTime;
  }
  // While one exists no second one comes.
  RacerController* oil = spawner->oilRacer;
  RacerController* next = spawner->SpawnRacerAtTheta(p + 0.6f, false);
  EXPECT_EQ(spawner->oilRacer, oil);
  EXPECT_LT(next->m_carPhysics->speed, player->speed());
  // It leaves oil on the road behind it, and is forgotten once pooled.
  Seconds(4.0);
  int oilPatches = 0;
  for (const DecalData& d : decals->UsedDecals()) oilPatches += d.decalType == DecalTypes::Oil;
  EXPECT_GE(oilPatches, 1);
  spawner->PoolRacer(oil->gameObject());
  EXPECT_EQ(spawner->oilRacer, nullptr);
  // The next oil racer, come while the last one's loop still waits, has one loop dropping its oil: the
  // old loop ends instead of carrying on for it.
  const int loops = spawner->routineCount();  // the spawner's own loops, the gone racer's still waiting
  RacerController* second = spawner->SpawnRacerAtTheta(p + 0.7f, false);
  ASSERT_EQ(spawner->oilRacer, second);
  EXPECT_EQ(spawner->routineCount(), loops + 1);
  Seconds(3.0);
  EXPECT_EQ(spawner->oilRacer, second);
  EXPECT_EQ(spawner->routineCount(), loops);
  spawner->PoolRacer(second->gameObject());
  // A challenge with no oil: never.
  rules.customOilRate = 0.0f;
  spawner->PoolAll();
  for (int i = 0; i < 5; ++i) spawner->SpawnRacerAtTheta(p + 0.1f * static_cast<float>(i), false);
  EXPECT_EQ(spawner->oilRacer, nullptr);
}

TEST_F(SpawnerTest, CoinStreaksAreBoundedByHalfThePool) {
  const float p = 1.0f;
  Play(GM::GameMode::Ovalon, p);
  const Ellipse mid = track->GetEllipse(0.5f);
  struct Case {
    int leftInPool;
    int longest;
  };
  for (const Case c : {Case{40, 6}, Case{11, 4}, Case{1, 0}}) {
    int longest = -1, shortest = 100;
    for (int attempt = 0; attempt < 200; ++attempt) {
      spawner->PoolAllCoins();
      for (int i = 0; i < ObstacleSpawner::COIN_COUNT - c.leftInPool; ++i) spawner->SpawnCoin(p + 0.5f, mid.xRadius, mid.zRadius);
      ASSERT_EQ(static_cast<int>(spawner->pooledCoins.size()), c.leftInPool);
      spawner->SpawnCoins();
      const int streak = static_cast<int>(spawner->spawnedCoins.size()) - (ObstacleSpawner::COIN_COUNT - c.leftInPool);
      longest = std::max(longest, streak);
      shortest = std::min(shortest, streak);
    }
    EXPECT_EQ(longest, c.longest) << c.leftInPool << " coins left";
    EXPECT_EQ(shortest, 0) << c.leftInPool << " coins left";
  }
}

TEST_F(SpawnerTest, CoinStreakHasAGapWhereAPowerupRowIs) {
  const float p = 1.0f;
  Play(GM::GameMode::Ovalon, p);
  const float d = ObstacleSpawner::absDistanceBetweenCoins;
  const float spawnLine = p + ObstacleSpawner::spawnAheadByABS;
  // A row between the third and the fourth coin of a streak.
  const Ellipse mid = track->GetEllipse(0.5f);
  spawner->SpawnPowerup(mid.xRadius, mid.zRadius, spawnLine - 2.5f * d);
  ASSERT_EQ(spawner->spawnedPowerups.size(), 1u);
  std::vector<float> thetas;
  for (int attempt = 0; attempt < 50 && thetas.size() < 4; ++attempt) {
    spawner->PoolAllCoins();
    spawner->SpawnCoins();
    thetas = CoinThetas();
  }
  // A full streak of six with the two coins next to the row left out.
  ASSERT_EQ(thetas.size(), 4u);
  const float expected[] = {spawnLine, spawnLine - d, spawnLine - 4 * d, spawnLine - 5 * d};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(thetas[static_cast<size_t>(i)], expected[i], 1e-5f);
}

TEST_F(SpawnerTest, PowerupRowsShareOneAngleAndCollectingClearsTheRowOnly) {
  const float p = 1.0f;
  Play(GM::GameMode::Ovalon, p);
  const Ellipse mid = track->GetEllipse(0.5f);
  for (int i = 0; i < 3; ++i) {
    const Ellipse lane = track->GetEllipse(0.25f * static_cast<float>(i + 1));
    spawner->SpawnPowerup(lane.xRadius, lane.zRadius, p + 0.4f);
  }
  GameObject* other = spawner->SpawnPowerup(mid.xRadius, mid.zRadius, p + 0.8f);
  ASSERT_EQ(spawner->spawnedPowerups.size(), 4u);
  GameObject* box = spawner->spawnedPowerups[1].key;
  spawner->PoolPowerups(box);
  EXPECT_EQ(spawner->spawnedPowerups.size(), 1u);
  EXPECT_TRUE(spawner->spawnedPowerups.contains(other));
  EXPECT_EQ(spawner->pooledPowerups.size(), static_cast<size_t>(8 * spawner->PowerupCount - 1));

  // A spawned row: the slots that are filled lie at the slot centres, all at the spawn line.
  for (int attempt = 0; attempt < 20; ++attempt) {
    spawner->PoolAllPowerups();
    spawner->SpawnPowerups();
    for (const auto& entry : spawner->spawnedPowerups) {
      const float theta = p + ObstacleSpawner::spawnAheadByABS;
      EXPECT_FLOAT_EQ(entry.value, theta);
      // The lane from the box's x on the row's angle.
      const float x = entry.key->transform()->position().x;
      const float width = (x / std::cos(theta) - track->minXRadius) / (track->maxXRadius - track->minXRadius);
      const float slot = width * static_cast<float>(spawner->PowerupCount) - 0.5f;
      EXPECT_NEAR(slot, std::round(slot), 1e-3f) << width;
    }
  }
}

TEST_F(SpawnerTest, ChallengesCanKeepRacersRowsAndCratesOff) {
  Play(GM::GameMode::Ovalon, 1.0f);
  rules.spawnRacers = false;
  rules.spawnDefaultPowerups = false;
  rules.spawnCrates = false;
  ObstacleSpawner::challengeRules = &rules;
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(spawner->SpawnRacerGameplay(), nullptr);
    spawner->SpawnPowerups();
    spawner->SpawnCrate();
  }
  EXPECT_TRUE(spawner->spawnedRacers.empty());
  EXPECT_TRUE(spawner->spawnedPowerups.empty());
  EXPECT_TRUE(spawner->spawnedCrates.empty());
  // A challenge still places its own boxes.
  const Ellipse mid = track->GetEllipse(0.5f);
  EXPECT_NE(spawner->SpawnPowerup(mid.xRadius, mid.zRadius, 1.2f), nullptr);
  EXPECT_EQ(spawner->spawnedPowerups.size(), 1u);
}

TEST_F(SpawnerTest, RacerBodiesGoRoundPooledRacersFirst) {
  // Three bodies told apart by their plain colour.
  std::vector<Template> bodies;
  for (int b = 0; b < 3; ++b)
    bodies.push_back([b](GameObject& body) {
      body.name = "body";
      body.AddComponent<BoxCollider>()->SetSize({2, 1, 4});
      body.AddComponent<CarBody>()->plainColor = Color{0.1f * static_cast<float>(b + 1), 0, 0, 1};
    });
  Play(GM::GameMode::Ovalon, 1.0f);
  RacerController* spawned = spawner->SpawnRacerAtTheta(1.5f, 10.0f);
  ASSERT_NE(spawned, nullptr);
  spawner->SetRacerBodies(bodies);
  std::vector<RacerController*> order;
  for (GameObject* racer : spawner->pooledRacers) order.push_back(racer->GetComponent<RacerController>());
  order.push_back(spawned);
  Frames(1);  // the old bodies go at the end of the frame
  std::vector<CarBody*> found;
  for (size_t i = 0; i < order.size(); ++i) {
    const CarBody* body = order[i]->GetComponent<CarPhysics>()->m_carBody;
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->plainColor.r, 0.1f * static_cast<float>(i % 3 + 1)) << i;
    order[i]->GetComponentsInChildren(found, true);
    EXPECT_EQ(found.size(), 1u) << i;
  }
}

TEST_F(SpawnerTest, SetPiecesFillTheOvalAndKeepEveryRacer) {
  Play(GM::GameMode::Ovalon, 0.0f);
  spawner->formationCount = 10;
  spawner->StartGameplaySpawnLoop(true);
  spawner->SpawnFormation();
  EXPECT_EQ(Routines::activeCount(), 0);  // the spawner's loops are stopped
  ASSERT_EQ(spawner->spawnedRacers.size(), 10u);  // built up to the formation's count
  EXPECT_TRUE(ObstacleSpawner::noDespawning);
  const Ellipse inner = track->GetEllipse(0.4f), outer = track->GetEllipse(0.6f);
  for (size_t i = 0; i < 10; i += 2) {
    const RacerController& first = *spawner->spawnedRacers[i].value;
    const RacerController& second = *spawner->spawnedRacers[i + 1].value;
    const float theta = 0.10471976f * static_cast<float>(i / 2 + 1);
    EXPECT_NEAR(ThetaOf(first), theta, 1e-4f);
    EXPECT_NEAR(ThetaOf(second), theta, 1e-4f);
    EXPECT_FLOAT_EQ(first.XRadius, inner.xRadius);
    EXPECT_FLOAT_EQ(second.XRadius, outer.xRadius);
    EXPECT_FLOAT_EQ(first.m_carPhysics->speed, 50.0f * 0.9705f);
    EXPECT_FLOAT_EQ(second.m_carPhysics->speed, 50.0f);
  }
  spawner->SpawnRace();
  ASSERT_EQ(spawner->spawnedRacers.size(), 10u);
  float last = 0.0f;
  for (const auto& entry : spawner->spawnedRacers) {
    const float theta = ThetaOf(*entry.value);
    EXPECT_GE(theta - last, 0.033333335f * Mathf::PI - 1e-4f);
    EXPECT_LE(theta - last, 0.05f * Mathf::PI + 1e-4f);
    last = theta;
    EXPECT_GE(entry.value->m_carPhysics->speed, 50.0f * 0.9f);
    EXPECT_LE(entry.value->m_carPhysics->speed, 50.0f * 1.06f * 1.1f);
  }
  EXPECT_FALSE(spawner->isOutOfRange(Mathf::PI));
  spawner->EnableDespawning();
  EXPECT_TRUE(spawner->isOutOfRange(Mathf::PI));
}

}  // namespace
}  // namespace ovalon::test
