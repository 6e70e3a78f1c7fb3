// The powerup manager on the spawner's little oval: which slot a powerup takes, how long each effect lasts,
// the multiplier's stacking, metal and turbo sharing the car's weight, the bomb and the shrink on the
// racers, the metal look, the ice on the racers, and the reset that clears everything.
#include <gtest/gtest.h>

#include <cmath>

#include "PowerupScene.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "game/data/GamesServiceReports.h"
#include "game/data/Statistics.h"
#include "game/presentation/ShaderIDs.h"
#include "game/services/ServiceSettings.h"
#include "game/spawning/TurboParticles.h"
#include "support/AllocationCounter.h"
#include "support/RunEventListening.h"

namespace ovalon::test {
namespace {

using PT = PowerupTypes;

class PowerupManagerTest : public PowerupScene {};

TEST_F(PowerupManagerTest, PowerupsTakeTheFirstFreeSlotOrTheirOwnAndFreeItASecondAfterTheirTime) {
  Take(PT::Repair);
  Take(PT::Bomb);
  Take(PT::Magnet);
  EXPECT_EQ(powerups->ActivePowerupID(0), PT::Repair);
  EXPECT_EQ(powerups->ActivePowerupID(1), PT::Bomb);
  EXPECT_EQ(powerups->ActivePowerupID(2), PT::Magnet);
  EXPECT_EQ(powerups->ActivePowerupID(3), PT::None);
  EXPECT_FLOAT_EQ(powerups->powerupTimers[0], PowerupManager::NoBarTimer);
  EXPECT_FLOAT_EQ(powerups->powerupTimers[2], PowerupUpgrades::magnetDuration());

  // The same powerup again restarts its own slot.
  Seconds(0.5);
  Take(PT::Repair);
  EXPECT_FLOAT_EQ(powerups->powerupTimers[0], PowerupManager::NoBarTimer);
  EXPECT_EQ(powerups->ActivePowerupID(3), PT::None);

  // The instant powerups stay a second past their time, then free their slot for the next one.
  Seconds(1.9);
  EXPECT_EQ(powerups->ActivePowerupID(0), PT::Repair);
  Seconds(0.2);
  EXPECT_EQ(powerups->ActivePowerupID(0), PT::None);
  EXPECT_FLOAT_EQ(powerups->powerupTimers[0], -1.0f);
  EXPECT_EQ(powerups->ActivePowerupID(2), PT::Magnet);
  Take(PT::Ice);
  EXPECT_EQ(powerups->ActivePowerupID(0), PT::Ice);
}

TEST_F(PowerupManagerTest, WithEveryOtherSlotHeldANewPowerupDoesNothingButStillScoresAndCounts) {
  BonusLog bonuses;
  ListenToRunEvents(&bonuses);
  for (PT type : {PT::Repair, PT::Metal, PT::Bomb, PT::Shrink, PT::Multiplier}) Take(type);
  const int used = Statistics::PowerupsUsed;
  const int magnets = Statistics::MagnetsUsed;
  const float score0 = score->score;
  Take(PT::Magnet);
  EXPECT_FALSE(powerups->isMagnet());
  EXPECT_EQ(Statistics::MagnetsUsed, magnets);
  for (int i = 0; i < PowerupManager::PowerupCount; ++i) EXPECT_NE(powerups->ActivePowerupID(i), PT::Magnet);
  EXPECT_EQ(Statistics::PowerupsUsed, used + 1);
  EXPECT_GT(score->score, score0);
  EXPECT_EQ(bonuses.Count("Powerup"), 6);
}

// Each lasting effect is on for its upgrade's time (the closing sound included) and off right after.
TEST_F(PowerupManagerTest, LastingEffectsEndWithTheirTime) {
  struct Case {
    PT type;
    float (*duration)();
    float afterwards;  // how long the effect outlasts the slot time
    bool (*on)(const PowerupScene&);
  };
  const Case cases[] = {
      {PT::Metal, &PowerupUpgrades::metalDuration, 0.0f, [](const PowerupScene& s) { return PowerupManager::instance->isMetal() && s.Heavy(); }},
      {PT::Ice, &PowerupUpgrades::freezeDuration, 0.0f, [](const PowerupScene&) { return PowerupManager::instance->isIce(); }},
      {PT::Magnet, &PowerupUpgrades::magnetDuration, 0.0f, [](const PowerupScene& s) { return s.powerups->isMagnet(); }},
      {PT::Multiplier, &PowerupUpgrades::multiplierDuration, 0.0f, [](const PowerupScene&) { return ScoreManager::Multiplier() == 2; }},
      // The turbo keeps the car heavy and unbreakable for its cool-down.
      {PT::Turbo, &PowerupUpgrades::turboDuration, PowerupManager::kTurboCoolDown,
       [](const PowerupScene& s) { return PowerupManager::instance->isTurbo() && s.Heavy() && s.health->invincible; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PowerupTypeName(static_cast<int>(c.type)));
    powerups->ResetPowerups();
    Take(c.type);
    const double end = c.duration() + c.afterwards;
    Seconds(0.1);
    EXPECT_TRUE(c.on(*this));
    Seconds(end - 0.2);
    EXPECT_TRUE(c.on(*this));
    Seconds(0.2);
    EXPECT_FALSE(c.on(*this));
    EXPECT_FALSE(health->metal());
  }
}

TEST_F(PowerupManagerTest, MultipliersStackUpToTheUpgradedCapAndEndAtOne) {
  struct Case {
    int maxLevel;
    std::vector<int> steps;  // the run multiplier after each pickup
  };
  const Case cases[] = {{0, {2, 2}}, {1, {2, 4, 4}}, {2, {2, 4, 8, 8}}};
  const std::string doublingDown =
      GamesServiceReports::ACHIEVEMENT_PREFIX + ServiceSettings::Get().gamesService.AchievementId("DoublingDown");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxLevel);
    GameData::SetBool(doublingDown, true);
    SetLevel("Multiplier", "Max Multiplier", c.maxLevel);
    powerups->ResetPowerups();
    for (int expected : c.steps) {
      Take(PT::Multiplier);
      EXPECT_EQ(ScoreManager::Multiplier(), expected);
      Seconds(1.0);
    }
    // The x8 multiplier owes its achievement report.
    EXPECT_EQ(GameData::GetBool(doublingDown, true), c.maxLevel < 2);
    // All stacked multipliers end together with the last one, back at 1.
    Seconds(PowerupUpgrades::multiplierDuration() - 1.2);
    EXPECT_EQ(ScoreManager::Multiplier(), c.steps.back());
    Seconds(0.4);
    EXPECT_EQ(ScoreManager::Multiplier(), 1);
  }
}

TEST_F(PowerupManagerTest, MetalAndTurboKeepTheCarHeavyUntilBothHaveEnded) {
  const float metal = PowerupUpgrades::metalDuration();
  {
    SCOPED_TRACE("the turbo ends during metal");
    Take(PT::Metal);
    Seconds(1.0);
    Take(PT::Turbo);
    const double turboEnds = 1.0 + PowerupUpgrades::turboDuration() + PowerupManager::kTurboCoolDown;
    ASSERT_LT(turboEnds, metal);
    Seconds(turboEnds - 1.0 + 0.2);
    EXPECT_FALSE(PowerupManager::instance->isTurbo());
    EXPECT_FALSE(health->invincible);
    EXPECT_TRUE(Heavy());
    Seconds(metal - turboEnds);
    EXPECT_FALSE(Heavy());
    EXPECT_FLOAT_EQ(Mass(), health->defaultMass);
  }
  {
    SCOPED_TRACE("metal ends during the turbo");
    SetLevel("Turbo", "Duration", 10);
    powerups->ResetPowerups();
    Take(PT::Turbo);
    Seconds(1.0);
    Take(PT::Metal);
    const double turboEnds = PowerupUpgrades::turboDuration() + PowerupManager::kTurboCoolDown;
    ASSERT_GT(turboEnds, 1.0 + metal);
    Seconds(metal + 0.2);
    EXPECT_FALSE(PowerupManager::instance->isMetal());
    EXPECT_TRUE(Heavy());
    Seconds(turboEnds - 1.0 - metal);
    EXPECT_FALSE(Heavy());
  }
}

TEST_F(PowerupManagerTest, TurboTakesTheSpeedForItsTimeAndGivesItBack) {
  Take(PT::Turbo);
  Seconds(0.3);
  // The run-up: heavy and unbreakable, the boost not yet on.
  EXPECT_TRUE(player->controlSpeed);
  EXPECT_FALSE(powerups->turboCone->enabled());
  Seconds(0.4);
  EXPECT_FALSE(player->controlSpeed);
  EXPECT_FLOAT_EQ(physics->speed, PowerupManager::kTurboSpeed);
  EXPECT_TRUE(powerups->turboCone->enabled());
  for (ParticleSystem* system : powerups->turboParticles) EXPECT_TRUE(system->isEmitting());
  EXPECT_TRUE(powerups->turboSound->isPlaying());
  Seconds(PowerupUpgrades::turboDuration() - 0.5);
  EXPECT_TRUE(player->controlSpeed);
  EXPECT_FALSE(powerups->turboCone->enabled());
  for (ParticleSystem* system : powerups->turboParticles) EXPECT_FALSE(system->isEmitting());
  EXPECT_TRUE(PowerupManager::instance->isTurbo());
}

TEST_F(PowerupManagerTest, BombAlwaysThrowsTheFirstRacerAndScoresOneAndAHalfSecondsAfterThePickup) {
  BonusLog bonuses;
  ListenToRunEvents(&bonuses);
  const float p = track->GetPlayerTheta();
  // Across seeds, the first racer goes up every time; the others by the bomb's chance.
  for (int seed : {1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(seed);
    spawner->PoolAllRacers();
    for (int i = 0; i < 4; ++i) spawner->SpawnRacerAtTheta(p + 0.3f + 0.1f * static_cast<float>(i), 20.0f);
    Seconds(0.5);  // the racers settle on the road
    ASSERT_EQ(spawner->spawnedRacers.size(), 4u);
    GameObject* first = spawner->spawnedRacers.begin()->key;
    Random::InitState(seed);
    bonuses.entries.clear();
    const int exploded = Statistics::CarsExploded;
    const double pickedUp = Time::timeAsDouble();
    Take(PT::Bomb);
    Seconds(0.5);
    Frames(1);
    EXPECT_GT(first->GetComponent<Rigidbody>()->velocity().y, 1.0f);
    const int thrown = Statistics::CarsExploded - exploded;
    EXPECT_GE(thrown, 1);
    EXPECT_EQ(bonuses.Count("Exploded"), 0);
    Seconds(1.1);
    ASSERT_EQ(bonuses.Count("Exploded"), 1);
    const BonusLog::Entry& bonus = bonuses.entries.back();
    EXPECT_EQ(bonus.name, "Exploded x" + std::to_string(thrown));
    EXPECT_EQ(bonus.points, ScoreManager::BombCarsScore * thrown);
    EXPECT_NEAR(bonus.t - pickedUp, 1.5, kStep * 1.5);
  }
}

TEST_F(PowerupManagerTest, ShrinkCatchesRacersByItsChanceHalfASecondAfterThePickup) {
  const float p = track->GetPlayerTheta();
  for (int i = 0; i < 6; ++i) spawner->SpawnRacerAtTheta(p + 0.3f + 0.1f * static_cast<float>(i), 20.0f);
  auto shrunken = [&] {
    int n = 0;
    for (const auto& entry : spawner->spawnedRacers) n += entry.value->isShrunken;
    return n;
  };
  {
    SCOPED_TRACE("the weakest shrink");
    Take(PT::Shrink);
    Seconds(0.4);
    EXPECT_EQ(shrunken(), 0);
    Seconds(0.2);
    EXPECT_LT(shrunken(), 6);
  }
  {
    SCOPED_TRACE("the strongest shrink catches every car");
    SetLevel("Shrink", "Strength", 10);
    powerups->ResetPowerups();
    Take(PT::Shrink);
    Seconds(0.6);
    EXPECT_EQ(shrunken(), 6);
    for (const auto& entry : spawner->spawnedRacers)
      EXPECT_NEAR(entry.key->transform()->localScale().x, PowerupManager::shrinkScale, 1e-5f);
  }
}

TEST_F(PowerupManagerTest, RepairHealsByTheUpgradeAndNoFurtherThanFull) {
  health->SetHealth(0.1f);
  Take(PT::Repair);
  EXPECT_NEAR(health->Health, 0.1f + PowerupUpgrades::repairStrength(), 1e-5f);
  health->SetHealth(health->maxHealth - 0.01f);
  Take(PT::Repair);
  EXPECT_FLOAT_EQ(health->Health, health->maxHealth);
}

TEST_F(PowerupManagerTest, MetalLookFadesInOverTheFirstSecondAndOutOverTheLast) {
  CarBody* body = physics->m_carBody;
  ASSERT_NE(body, nullptr);
  body->ApplyPlainMaterial();
  Material* material = body->CarMaterial.get();
  ASSERT_NE(material, nullptr);
  const std::string own = material->shaderName();
  const float d = PowerupUpgrades::metalDuration();
  auto blend = [&] { return material->GetFloat(ShaderIDs::Blend); };

  Take(PT::Metal);
  Seconds(0.5);
  EXPECT_EQ(material->shaderName(), std::string(effects->MetalCarShader));
  EXPECT_NEAR(blend(), 0.5f, 0.03f);
  EXPECT_EQ(material->GetTexture(ShaderIDs::Cube), powerups->MetalReflection);
  Seconds(1.0);
  EXPECT_FLOAT_EQ(blend(), PowerupManager::kBlendHigh);
  // Taking metal again while it shows does not fade it back in.
  Take(PT::Metal);
  Frames(3);
  EXPECT_FLOAT_EQ(blend(), PowerupManager::kBlendHigh);
  Seconds(d - 0.5 - 3 * kStep);
  EXPECT_NEAR(blend(), 0.5f, 0.03f);
  Seconds(0.6);
  // Back to the car's own look.
  EXPECT_EQ(material->shaderName(), own);
  EXPECT_FLOAT_EQ(blend(), ShaderIDs::BlendNormal);
}

TEST_F(PowerupManagerTest, RacersThePlayerTouchesFreezeOnlyWhileTheIceRuns) {
  const float p = track->GetPlayerTheta();
  for (bool ice : {false, true}) {
    SCOPED_TRACE(ice ? "ice" : "no ice");
    powerups->ResetPowerups();
    spawner->PoolAllRacers();
    if (ice) Take(PT::Ice);
    // A racer dropped just ahead of the standing player's car runs into it.
    RacerController* racer = spawner->SpawnRacerAtTheta(p + 0.03f, 15.0f);
    ASSERT_NE(racer, nullptr);
    racer->SetTheta(p + 0.03f, track->avgXRadius, track->avgZRadius, true);
    racer->GetComponent<Rigidbody>()->SetVelocity(racer->transform()->forward() * -10.0f);
    bool frozen = false;
    for (int i = 0; i < 50 && !frozen; ++i) {
      Frames(1);
      frozen = racer->isFrozen;
    }
    EXPECT_EQ(frozen, ice);
  }
}

TEST_F(PowerupManagerTest, ResetEndsEveryEffectAndNothingComesBackLater) {
  for (PT type : {PT::Metal, PT::Multiplier, PT::Ice, PT::Magnet, PT::Turbo}) Take(type);
  Seconds(1.0);
  ASSERT_TRUE(PowerupManager::instance->isTurbo() && PowerupManager::instance->isIce() && PowerupManager::instance->isMetal() && powerups->isMagnet());
  ASSERT_FALSE(player->controlSpeed);
  powerups->ResetPowerups();
  auto expectCleared = [&] {
    for (int i = 0; i < PowerupManager::PowerupCount; ++i) {
      EXPECT_EQ(powerups->ActivePowerupID(i), PT::None);
      EXPECT_FLOAT_EQ(powerups->powerupTimers[static_cast<size_t>(i)], -1.0f);
    }
    EXPECT_FALSE(PowerupManager::instance->isMetal() || PowerupManager::instance->isIce() || PowerupManager::instance->isTurbo() || powerups->isMagnet());
    EXPECT_FALSE(health->metal());
    EXPECT_FALSE(health->invincible);
    EXPECT_FLOAT_EQ(Mass(), health->defaultMass);
    EXPECT_TRUE(player->controlSpeed);
    EXPECT_FALSE(powerups->turboCone->enabled());
    EXPECT_FALSE(powerups->magnetWave->enabled());
    EXPECT_EQ(powerups->magnetParticles->particleCount(), 0);
    EXPECT_FALSE(powerups->playerIceParticles->isEmitting());
    for (ParticleSystem* system : powerups->turboParticles) EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FALSE(powerups->turboSound->isPlaying());
  };
  expectCleared();
  EXPECT_EQ(ScoreManager::Multiplier(), 1);
  // No routine lives on: a multiplier set afterwards is not reset when the old one would have ended, and
  // the turbo's late steps do not make the car heavy again.
  ScoreManager::SetMultiplier(3);
  Seconds(PowerupUpgrades::multiplierDuration() + 1.0);
  EXPECT_EQ(ScoreManager::Multiplier(), 3);
  expectCleared();
}

// The game flow clears the powerups when a run starts and when the menu comes back.
TEST_F(PowerupManagerTest, ANewRunAndTheMenuStartWithoutPowerups) {
  auto* flow = Object("GameplayManager")->AddComponent<GameplayManager>();
  flow->SetInstance();
  flow->Initialize();
  for (bool toMenu : {false, true}) {
    SCOPED_TRACE(toMenu ? "menu" : "new run");
    RunState::SetState(GameplayManager::GameState::Playing);
    for (PT type : {PT::Metal, PT::Multiplier, PT::Turbo}) Take(type);
    Seconds(1.0);
    ASSERT_TRUE(PowerupManager::instance->isTurbo() && Heavy() && ScoreManager::Multiplier() == 2);
    if (toMenu) flow->StartMenuAnimations();
    else flow->StartNewRun();
    EXPECT_FALSE(PowerupManager::instance->isTurbo() || PowerupManager::instance->isMetal() || Heavy());
    EXPECT_EQ(ScoreManager::Multiplier(), 1);
    EXPECT_EQ(powerups->ActivePowerupID(0), PT::None);
    EXPECT_TRUE(player->controlSpeed);
  }
  // A run also gives the turbo's glow the livery's tail lights.
  auto lights = std::make_shared<Texture2D>(4, 4);
  TurboParticles::tailLightTexture = lights;
  flow->StartNewRun();
  TurboParticles::tailLightTexture = nullptr;
  EXPECT_EQ(car->GetComponent<TurboParticles>()->material->GetTexture(ShaderIDs::MainTex), lights);
}

TEST_F(PowerupManagerTest, PickupsAndFramesWithEveryEffectRunningDoNotAllocate) {
  const float p = track->GetPlayerTheta();
  for (int i = 0; i < 6; ++i) spawner->SpawnRacerAtTheta(p + 0.5f + 0.1f * static_cast<float>(i), 20.0f);
  SetLevel("Multiplier", "Max Multiplier", 1);
  powerups->ResetPowerups();
  physics->m_carBody->ApplyPlainMaterial();
  // Every powerup once to warm up: its routine's frame, its sounds, its particles.
  auto takeAll = [&] {
    for (PT type : {PT::Repair, PT::Bomb, PT::Shrink}) Take(type);
    Seconds(2.2);
    for (PT type : {PT::Metal, PT::Multiplier, PT::Ice, PT::Magnet, PT::Turbo}) Take(type);
    Seconds(2.0);
  };
  takeAll();
  powerups->ResetPowerups();
  int64_t allocations = 0;
  {
    AllocationCounter::Scope scope;
    takeAll();  // pickups in a run, and frames with every lasting effect on
    Seconds(3.0);
    allocations = scope.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(PowerupManager::instance->isTurbo() && PowerupManager::instance->isIce() && PowerupManager::instance->isMetal() && powerups->isMagnet());
}

// Upgrades are bought between runs: a powerup reads them as they were at the last reset.
TEST_F(PowerupManagerTest, UpgradesCountFromTheNextReset) {
  SetLevel("Magnet", "Duration", 10);
  Take(PT::Magnet);
  EXPECT_FLOAT_EQ(powerups->powerupTimers[0], 10.0f);
  powerups->ResetPowerups();
  Take(PT::Magnet);
  EXPECT_FLOAT_EQ(powerups->powerupTimers[0], 30.0f);
}

}  // namespace
}  // namespace ovalon::test
