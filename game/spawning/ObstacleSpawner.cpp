/*
 * Keeps the track round the player filled with recycled racers, powerup boxes, coins and crates.
 * Initialize builds them into pools; the spawn methods then take an object from its pool, place it
 * at an angle measured from the player and record it in a spawned collection, until a Pool method
 * deactivates it and hands it back. The static distance helpers carry the signs and limits of the
 * reversed mode, so spawning and range tests must both go through them. The field oilRacer ties
 * racer spawning to the oil loop: it blocks a second oil racer, and changing it ends the loop.
 */
#include "game/spawning/ObstacleSpawner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/core/EnhancedTime.h"
#include "game/core/MathExtension.h"
#include "game/core/RunState.h"
#include "game/core/TrackManager.h"
#include "game/customization/CarBody.h"
#include "game/presentation/FloodlightShadows.h"
#include "game/scoring/ScoreManager.h"
#include "game/spawning/GroundDecals.h"

namespace ovalon {

namespace {

constexpr float kTwoPi = 2.0f * Mathf::PI;
// Collectables face the oncoming player, judged by the track's direction this far ahead of them.
constexpr float kFacingAhead = 0.10471976f;  // 6 degrees
// Room in the racers' map for the cars a challenge adds on top of the pool.
constexpr size_t kExtraRacers = 16;

// Seconds played in the current run: the score's run timer (the player controller's without a score).
float RunTimer() {
  // Zero when neither singleton exists, which keeps the oil racer away, since SpawnRacerAtTheta
  // wants more than 8 s.
  if (const ScoreManager* score = ScoreManager::instance) return score->timer;
  return PlayerController::instance ? PlayerController::instance->runTime : 0.0f;
}

}  // namespace

// ---- Mode-dependent distances ----

float ObstacleSpawner::maxThetaAhead() {
  // The limit is measured along growing angles, not along the player's travel. In a right-turn run
  // growing angles lie behind the car and get the 30 degree limit, while maxThetaBehind returns
  // 120.
  return RunState::isRightTurnRunning() ? maxThetaBehindABS : maxThetaAheadABS;
}
float ObstacleSpawner::maxThetaBehind() {
  return RunState::isRightTurnRunning() ? maxThetaAheadABS : maxThetaBehindABS;
}
float ObstacleSpawner::spawnAheadBy() {
  // About 109 degrees, which is inside the 120 degree limit of isOutOfRange. A spawn distance
  // beyond that limit would get a fresh pickup pooled again on the next tick.
  return RunState::isRightTurnRunning() ? -spawnAheadByABS : spawnAheadByABS;
}
float ObstacleSpawner::runEndedSpawnBehindBy() {
  return RunState::isRightTurn() ? spawnAheadByABS : runEndedSpawnBehindByABS;
}
float ObstacleSpawner::distanceBetweenCoins() {
  // SpawnCoins subtracts this from theta, so the negative value makes a right-turn streak run
  // towards the player, who is at the larger angle there.
  return RunState::isRightTurn() ? -absDistanceBetweenCoins : absDistanceBetweenCoins;
}
float ObstacleSpawner::oilRacerChance() {
  // The test is >= 0, so a rate of 0 is a real override that rules the oil racer out; a negative
  // rate falls through to the default.
  if (challengeRules && challengeRules->customOilRate >= 0.0f) return challengeRules->customOilRate;
  return defaultOilRacerChance;
}
float ObstacleSpawner::spawnBehindChance() {
  if (challengeRules && challengeRules->customSpawnBehindRate >= 0.0f) return challengeRules->customSpawnBehindRate;
  return defaultSpawnBehindChance;
}

// ---- The player ----

float ObstacleSpawner::PlayerTheta() {
  return TrackManager::instance ? TrackManager::instance->GetPlayerTheta() : 0.0f;
}
float ObstacleSpawner::PlayerSpeed() { return PlayerController::instance ? PlayerController::instance->speed() : 0.0f; }
float ObstacleSpawner::PlayerMinSpeed() {
  return PlayerController::instance ? PlayerController::instance->minSpeed() : 0.0f;
}

// ---- Life cycle ----

void ObstacleSpawner::Initialize() {
  // Placed before the guard, so a repeated call registers this spawner again but builds nothing
  // twice.
  RacerSpawner::current.Set(this, scene());
  if (m_initialized) return;
  m_initialized = true;
  Scene* owner = scene();
  const size_t racers = static_cast<size_t>(std::max(racerCount, formationCount));
  pooledRacers.reserve(racers);
  spawnedRacers.reserve(racers + kExtraRacers);
  m_scratch.reserve(std::max<size_t>(racers + kExtraRacers, static_cast<size_t>(COIN_COUNT)));

  // 1-2. The racers.
  m_racersParent = owner->CreateGameObject("Racers", transform())->transform();
  // Everything is built first and only then put away: the physics world has then held every pooled object
  // at once, so putting them all on the track later needs no memory it has not had before.
  m_scratch.clear();
  for (int i = 0; i < racerCount; ++i)
    if (GameObject* racer = BuildRacer(i)) m_scratch.push_back(racer);

  // 3. The pickups, each pool under its own object.
  auto build = [&](const char* name, const Template& made, int count, PoolSet<GameObject*>& pool) {
    Transform* parent = owner->CreateGameObject(name, transform())->transform();
    pool.reserve(static_cast<size_t>(count));
    // Without a template the parent still exists but the pool stays empty, and the spawn methods
    // cope with an empty pool.
    if (!made) return parent;
    for (int i = 0; i < count; ++i) {
      GameObject* object = Instantiate(made, parent);
      pool.insert(object);
    }
    return parent;
  };
  const int boxes = 8 * PowerupCount;
  m_powerupsParent = build("Powerups", PowerupTemplate, boxes, pooledPowerups);
  spawnedPowerups.reserve(static_cast<size_t>(boxes));
  m_coinsParent = build("Coins", CoinTemplate, COIN_COUNT, pooledCoins);
  spawnedCoins.reserve(COIN_COUNT);
  m_cratesParent = build("Crates", CrateTemplate, CrateCount, pooledCrates);
  spawnedCrates.reserve(static_cast<size_t>(CrateCount));
  m_crateScratch.reserve(static_cast<size_t>(CrateCount));

  // These racers are not in spawnedRacers yet, so PoolRacer just deactivates them and adds them to
  // the pool. It leaves m_scratch alone, which makes walking the list here possible.
  for (GameObject* racer : m_scratch) PoolRacer(racer);
  for (PoolSet<GameObject*>* pool : {&pooledPowerups, &pooledCoins, &pooledCrates})
    for (GameObject* object : *pool) object->SetActive(false);
  // With the default counts this is 40 + 40 + 16 = 96 entries, more than the box and coin walks
  // need, so removal does not have to grow the list during a run.
  m_scratch.reserve(static_cast<size_t>(std::max(boxes, COIN_COUNT)) + racers + kExtraRacers);
}

void ObstacleSpawner::OnDestroy() {
  RacerSpawner::current.Clear(this);
}

GameObject* ObstacleSpawner::BuildRacer(int index) {
  if (!RacerTemplate) return nullptr;
  GameObject* racer = Instantiate(RacerTemplate, m_racersParent);
  racer->name += " " + std::to_string(index);
  // Counts every racer built, whether pooled or on the track, so FillRacers carries on the names
  // and the body cycle: after racers 0 to 19 the next one is 20.
  ++m_racersBuilt;
  if (!BodyTemplates.empty())
    if (auto* controller = racer->GetComponent<RacerController>()) GiveBody(controller, index);
  return racer;
}

void ObstacleSpawner::GiveBody(RacerController* racer, int index) {
  if (BodyTemplates.empty()) return;
  CarPhysics* physics = racer->GetComponent<CarPhysics>();
  if (!physics) return;
  // The index wraps round the list: with 3 bodies, racer 7 gets body 7 % 3 = 1.
  const Template& body = BodyTemplates[static_cast<size_t>(index) % BodyTemplates.size()];
  if (CarBody* made = physics->ReplaceBody(body, true)) made->ApplyPlainMaterial();
}

void ObstacleSpawner::FillRacers(int count) {
  // Counts pooled racers only, so the set-pieces call PoolAll first. With 20 pooled and a count of
  // 40 it builds 20 more; with 40 or more pooled it builds none.
  for (int i = static_cast<int>(pooledRacers.size()); i < count; ++i) {
    GameObject* racer = BuildRacer(m_racersBuilt);
    if (!racer) return;
    PoolRacer(racer);
  }
}

void ObstacleSpawner::SetRacerBodies(const std::vector<Template>& bodies) {
  // Stored first because GiveBody reads BodyTemplates, as do racers built later. The index
  // restarts at 0 and runs through the pooled and then the spawned racers, so a body follows the
  // place in this walk, not the build number. An empty list leaves the present bodies on.
  BodyTemplates = bodies;
  if (BodyTemplates.empty()) return;
  int i = 0;
  for (GameObject* racer : pooledRacers)
    if (auto* controller = racer->GetComponent<RacerController>()) GiveBody(controller, i++);
  for (const auto& entry : spawnedRacers)
    if (entry.value) GiveBody(entry.value, i++);
}

// ---- Routines ----

void ObstacleSpawner::StartGameplaySpawnLoop(bool doFullSpawn) { StartRoutine(GameplaySpawnLoop(doFullSpawn)); }
void ObstacleSpawner::StartMenuSpawnLoop() { StartRoutine(MenuSpawnLoop()); }

void ObstacleSpawner::SetPowerupTick() {
  // Both values change together, as the gameplay loop compares them. With ticks 0.5 to 2 s apart,
  // a draw of 4 puts the next row 2 to 8 s later.
  spawnTick = 0;
  powerupSpawnTick = RunState::isRightTurn() ? Random::Range(2, 5) : Random::Range(3, 7);
}

Routine ObstacleSpawner::GameplaySpawnLoop(bool doFullSpawn) {
  // 1. The run start has placed the player's car by the next physics step.
  co_await WaitForFixedUpdate();
  // 2.
  oilRacer = nullptr;
  SetPowerupTick();
  // 3.
  if (doFullSpawn) {
    // The mode's start angle is used, not PlayerTheta. In the right-turn mode the first racer
    // stands 0.01 rad from the car, almost level with it, so edgesOnly has to keep the middle
    // clear. Otherwise the first racer is 45 to 90 degrees ahead.
    const float playerTheta = RunState::modeInfo().startTheta;
    if (RunState::isRightTurn()) DoFullSpawn(playerTheta, -0.01f, true);
    else DoFullSpawn(playerTheta, Random::Range(Mathf::PI / 4.0f, Mathf::PI / 2.0f), false);
  }
  // 4.
  co_await WaitForSeconds(Random::Range(4.0f, 6.0f));
  // 5. The ticks.
  while (true) {
    ++spawnTick;
    if (RunState::isPlaying()) {
      SpawnRacerGameplay();
      // Runs before the pickup spawns below, so that what the player has left behind is back in
      // its pool when they draw from it. Racers are not handled here.
      PoolOutOfRangeCollectables();
      if (spawnTick >= powerupSpawnTick) {
        SetPowerupTick();
        SpawnSpecial();
      }
      // Coins come after SpawnSpecial because both use the same spawn line within a tick:
      // SpawnCoins then finds the new row in spawnedPowerups and leaves a gap for it.
      if (Random::value() <= COIN_CHANCE) SpawnCoins();
      if (Random::value() <= CRATE_CHANCE) SpawnCrate();
      co_await WaitForSeconds(Random::Range(0.5f, 2.0f));
    } else if (RunState::isEnded()) {
      // Racers keep coming round the wreck.
      SpawnRacerAtTheta(PlayerTheta() - runEndedSpawnBehindBy(),
                        PlayerMinSpeed() + Random::Range(minSpeedVariance, maxSpeedVariance));
      co_await WaitForSeconds(Random::Range(0.3f, 1.2f));
    } else {
      // Neither playing nor ended: this loop is over, and spawning resumes only when a new one is
      // started.
      co_return;
    }
  }
}

Routine ObstacleSpawner::MenuSpawnLoop() {
  co_await WaitForFixedUpdate();
  DoFullSpawn(0.0f);
  while (true) {
    co_await WaitForSeconds(Random::Range(0.05f, 0.6f));
    // Tested after the wait and before the spawn, so a run that began during the wait gets no menu
    // racer from this loop.
    if (RunState::isRunning()) co_return;
    float speed = PlayerMinSpeed();
    if (Random::value() < 0.025f) speed *= 0.5f;
    else speed += Random::Range(minSpeedVariance, maxSpeedVariance);
    SpawnRacerAtTheta(menuSpawnTheta, speed);
  }
}

Routine ObstacleSpawner::OilSpawnLoop() {
  // Each loop drops oil for the racer it was started for: once that racer is gone, a later oil racer has a
  // loop of its own (an old loop carrying on for it would double its oil, and loops would pile up).
  RacerController* const mine = oilRacer;
  co_await WaitForSeconds(2.0f);
  while (true) {
    if (oilRacer != mine) co_return;
    // Clearing oilRacer frees the slot for another oil racer. The null test also ends a loop that
    // started without one, where mine and oilRacer are both null and the test above passes.
    if (!RunState::isPlaying() || !oilRacer || !oilRacer->gameObject()->activeInHierarchy()) {
      oilRacer = nullptr;
      co_return;
    }
    co_await WaitForSeconds(Random::Range(0.7f, 1.4f));
    // The racer can be pooled or replaced during the wait. PoolRacer and PoolAllRacers set
    // oilRacer to null, so without this second test the next line could dereference null.
    if (oilRacer != mine) co_return;
    const CarPhysics* physics = oilRacer->m_carPhysics;
    // No oil is dropped while the racer is off the ground. At one patch every 0.7 to 1.4 s and 3 s
    // of life each, one racer holds about five of the 50 patches at most.
    if (physics && physics->isGrounded() && GroundDecals::instance)
      GroundDecals::instance->SpawnDecal(oilRacer->transform()->position(), DecalTypes::Oil);
  }
}

// ---- Racers ----

RacerController* ObstacleSpawner::SpawnRacerGameplay() {
  if (pooledRacers.empty()) return nullptr;
  const float playerTheta = PlayerTheta();
  // Racers never come from behind in Mirrex.
  if (Random::value() <= spawnBehindChance() && !RunState::isRightTurnRunning())
    return SpawnRacerAtTheta(playerTheta - spawnBehindBy, true);
  RacerController* racer = SpawnRacerAtTheta(playerTheta + spawnAheadBy(), false);
  if (!racer) return nullptr;
  // Half of them come down the pit lane.
  if (Random::value() < 0.5f) {
    if (const TrackManager* track = TrackManager::instance) {
      // SpawnRacerAtTheta has already set a speed and a lane; both are replaced here. At a player
      // speed of 50 the pit speed is 10 to 30 plus the random offset.
      if (racer->m_carPhysics) racer->m_carPhysics->speed = RandomPitSpeed();
      racer->SetTheta(playerTheta + spawnAheadBy(), track->pitLaneXRadius, track->pitLaneZRadius, true);
    }
  }
  return racer;
}

// The type of the second argument picks the overload: a bool names the side of the player and
// leaves the speed to this method, while a float is the speed itself and skips the oil racer draw.
RacerController* ObstacleSpawner::SpawnRacerAtTheta(float spawnTheta, bool behindPlayer) {
  // The oil racer: slow, ahead, never in the first seconds of a run, one at a time.
  if (RunState::isPlaying() && !behindPlayer && Random::value() < oilRacerChance() && !oilRacer &&
      RunTimer() > oilRacerAfter) {
    RacerController* racer = SpawnRacerAtTheta(spawnTheta, PlayerSpeed() * 0.6f);
    if (!racer) return nullptr;
    oilRacer = racer;
    // The loop copies oilRacer as the racer it serves, so the field must be set before the loop
    // starts.
    StartRoutine(OilSpawnLoop());
    return racer;
  }
  // Racers ahead are slower than the player, racers behind faster.
  const float v = Random::Range(minSpeedVariance, maxSpeedVariance);
  // At a player speed of 50 and v = 8, a racer behind does 54 and one ahead does 42, so the gap to
  // the player closes either way.
  const float speed = behindPlayer ? PlayerSpeed() + v * 0.5f : PlayerSpeed() - v;
  return SpawnRacerAtTheta(spawnTheta, speed);
}

RacerController* ObstacleSpawner::SpawnRacerAtTheta(float spawnTheta, float speed) {
  if (pooledRacers.empty()) return nullptr;
  // Both refusals come before take(), so the pool stays as it was. Callers that loop until the
  // pool is empty must therefore stop on a null result.
  if (challengeRules && !challengeRules->spawnRacers) return nullptr;
  GameObject* object = pooledRacers.take();
  object->SetActive(true);
  RacerController* racer = object->GetComponent<RacerController>();
  // Recorded even when there is no controller, so the removal methods can still bring the object
  // back. Code that walks spawnedRacers has to expect null values.
  spawnedRacers.insert_or_assign(object, racer);
  if (!racer) return nullptr;
  racer->Initialize();
  if (racer->m_carPhysics) racer->m_carPhysics->speed = speed;
  racer->SetTheta(spawnTheta, true, true);
  return racer;
}

float ObstacleSpawner::RandomPitSpeed() const {
  return PlayerSpeed() * Random::Range(0.2f, 0.6f) + Random::Range(minSpeedVariance, maxSpeedVariance);
}

void ObstacleSpawner::DoFullSpawn(float playerTheta) {
  DoFullSpawn(playerTheta, Random::Range(0.2617994f, 0.5235988f), false);
}

void ObstacleSpawner::DoFullSpawn(float playerTheta, float thetaAhead, bool edgesOnly) {
  // Starting at 0.8 with steps of 0.3, 0.4, 0.3 and 0.4, racers stand at 0.8, 1.1, 1.5 and 1.8
  // rad, and 2.2 ends the loop because it is past 1.904. The absolute value lets the same loop
  // walk negative offsets.
  while (std::fabs(thetaAhead) < spawnAheadByABS && !pooledRacers.empty()) {
    RacerController* racer = SpawnRacerAtTheta(playerTheta + thetaAhead, false);
    if (!racer) return;
    if (edgesOnly) {
      // The outer or the inner fifth of the track: the middle stays free.
      if (const TrackManager* track = TrackManager::instance) {
        // v picks the side and w the depth from the edge: with w = 0.1, v = 0.7 gives f = 0.9 and
        // v = 0.3 gives f = 0.1.
        const float v = Random::value();
        const float w = Random::value() * 0.2f;
        const float f = v > 0.5f ? 1.0f - w : w;
        racer->SetTheta(playerTheta + thetaAhead, track->LerpXRadius(f), track->LerpZRadius(f), true);
      }
    }
    thetaAhead += (thetaAhead < 0.0f ? -1.0f : 1.0f) * Random::Range(0.2617994f, 0.5235988f);
  }
}

// ---- Set-pieces ----

void ObstacleSpawner::SpawnFormation() {
  // The routines stop first, so no spawn loop wakes up later and adds racers to the set-piece.
  StopAllRoutines();
  PoolAll();
  FillRacers(formationCount);
  const TrackManager* track = TrackManager::instance;
  if (!track) return;
  const Ellipse inner = track->GetEllipse(0.4f);
  const Ellipse outer = track->GetEllipse(0.6f);
  float theta = 0.0f;
  while (!pooledRacers.empty()) {
    // Each pair stands 6 degrees further on, so 40 racers make 20 pairs over 120 degrees. The
    // inner car does 48.5 against 50 outside, which offsets its shorter lap.
    theta += 0.10471976f;
    RacerController* first = SpawnRacerAtTheta(theta, formationSpeed * 0.9705f);
    // This break is what ends the loop when a challenge bars racers, because the pool then never
    // empties.
    if (!first) break;
    first->SetTheta(theta, inner.xRadius, inner.zRadius, true);
    RacerController* second = SpawnRacerAtTheta(theta, formationSpeed);
    if (!second) break;
    second->SetTheta(theta, outer.xRadius, outer.zRadius, true);
  }
  // The flag is static and PoolAll leaves it set, so it holds until EnableDespawning is called.
  // Without it, cars placed far round the oval would count as out of range.
  noDespawning = true;
}

void ObstacleSpawner::SpawnRace() {
  StopAllRoutines();
  PoolAll();
  FillRacers(formationCount);
  const TrackManager* track = TrackManager::instance;
  if (!track) return;
  const float innerX0 = track->GetEllipse(0.0f).xRadius, innerX1 = track->GetEllipse(0.4f).xRadius;
  const float outerZ0 = track->GetEllipse(0.6f).zRadius, outerZ1 = track->GetEllipse(1.0f).zRadius;
  float theta = 0.0f;
  while (!pooledRacers.empty()) {
    // Steps of 6 to 9 degrees spread 40 racers over 240 to 360 degrees, so the field stays within
    // one lap; a larger formationCount could overlap itself.
    theta += Random::Range(0.033333335f, 0.05f) * Mathf::PI;
    const float v = Random::value();
    const float xRadius = Mathf::Lerp(innerX0, innerX1, v);
    const float zRadius = Mathf::Lerp(outerZ0, outerZ1, v);
    // The same v sets the lane and the speed, so wider lanes are faster: v = 0.5 gives 1.03 * 50 =
    // 51.5 before the random 10 percent either way.
    const float speed = Mathf::Lerp(1.0f, 1.06f, v) * formationSpeed * Random::Range(0.9f, 1.1f);
    RacerController* racer = SpawnRacerAtTheta(theta, speed);
    if (!racer) break;
    racer->SetTheta(theta, xRadius, zRadius, true);
  }
  noDespawning = true;
}

void ObstacleSpawner::EnableDespawning() { noDespawning = false; }
void ObstacleSpawner::DisableDespawning() { noDespawning = true; }

// ---- Pickups ----

bool ObstacleSpawner::PositionCollectable(Transform* target, float xRadius, float zRadius, float theta, float offset) {
  RaycastHit hit;
  // On a miss the target is left untouched, and the callers put the object back into its pool.
  if (!target || !TrackManager::GetHit(theta, xRadius, zRadius, hit)) return false;
  const float ahead = RunState::isRightTurn() ? -kFacingAhead : kFacingAhead;
  Vector3 direction = TrackManager::instance ? TrackManager::instance->GetDirectionAhead(hit.point, ahead, true)
                                             : Vector3::forward();
  target->SetPositionAndRotation(hit.point + hit.normal * offset, Quaternion::LookRotation(-direction, hit.normal));
  // A crate pushed about before it was pooled comes back at rest.
  if (Rigidbody* body = target->GetComponent<Rigidbody>(); body && !body->isKinematic()) {
    body->SetVelocity(Vector3::zero());
    body->SetAngularVelocity(Vector3::zero());
  }
  return true;
}

void ObstacleSpawner::SpawnSpecial() { SpawnPowerups(); }

void ObstacleSpawner::SpawnPowerups() {
  if (challengeRules && !challengeRules->spawnDefaultPowerups) return;
  const TrackManager* track = TrackManager::instance;
  if (!track || PowerupCount <= 0) return;
  const float theta = PlayerTheta() + spawnAheadBy();
  const float slots = static_cast<float>(PowerupCount);
  for (int i = 0; i < PowerupCount; ++i) {
    // Each slot is dropped half the time, so a row of 3 comes out empty once in eight.
    if (Random::value() < 0.5f) continue;
    // Centres of equal slices across the track: 3 slots give 1/6, 1/2 and 5/6, which keeps boxes
    // off both edges.
    const float f = static_cast<float>(i) / slots + 0.5f / slots;
    SpawnPowerup(track->LerpXRadius(f), track->LerpZRadius(f), theta);
  }
}

GameObject* ObstacleSpawner::SpawnPowerup(float xRadius, float zRadius, float theta) {
  if (pooledPowerups.empty()) return nullptr;
  GameObject* box = pooledPowerups.take();
  // The box is placed while still inactive, so it never shows at its old spot. The stored theta is
  // the same float for the whole row, and PoolPowerups relies on that.
  if (PositionCollectable(box->transform(), xRadius, zRadius, theta, POWERUP_OFFSET)) {
    box->SetActive(true);
    spawnedPowerups.insert_or_assign(box, theta);
  } else {
    pooledPowerups.insert(box);
  }
  return box;
}

void ObstacleSpawner::SpawnCoins() {
  const TrackManager* track = TrackManager::instance;
  if (!track) return;
  // 1. Never more than half of the coins left in the pool.
  const int n = std::min(MAX_COIN_STREAK, Random::Range(0, static_cast<int>(pooledCoins.size()) / 2));
  // 2. One lane for the whole streak.
  const Ellipse lane = track->GetRandomEllipse();
  // 3. From the spawn line back towards the player, with a gap where a powerup row is.
  float theta = PlayerTheta() + spawnAheadBy();
  // With all 40 coins pooled, the draw reaches far beyond the cap, so 6 is the commonest length.
  // With 6 left, a streak has 3 at most.
  for (int i = 0; i < n; ++i) {
    bool nearRow = false;
    for (const auto& box : spawnedPowerups)
      if (MathExtension::InRangeTheta(theta, box.value, absDistanceBetweenCoins)) {
        nearRow = true;
        break;
      }
    if (!nearRow) SpawnCoin(theta, lane.xRadius, lane.zRadius);
    // The angle moves on for skipped coins too, so the gap stays at the row and the streak gets
    // shorter instead of shifting.
    theta -= distanceBetweenCoins();
  }
}

void ObstacleSpawner::SpawnCoin(float theta, float xRadius, float zRadius) {
  if (pooledCoins.empty()) return;
  GameObject* coin = pooledCoins.take();
  if (PositionCollectable(coin->transform(), xRadius, zRadius, theta, COIN_OFFSET)) {
    coin->SetActive(true);
    spawnedCoins.insert_or_assign(coin, theta);
  } else {
    pooledCoins.insert(coin);
  }
}

void ObstacleSpawner::SpawnCrate() {
  if (challengeRules && !challengeRules->spawnCrates) return;
  const TrackManager* track = TrackManager::instance;
  if (pooledCrates.empty() || !track) return;
  GameObject* crate = pooledCrates.take();
  const Ellipse lane = track->GetRandomEllipse();
  if (PositionCollectable(crate->transform(), lane.xRadius, lane.zRadius, PlayerTheta() + spawnAheadBy(),
                          POWERUP_OFFSET)) {
    crate->SetActive(true);
    spawnedCrates.insert(crate->transform());
  } else {
    pooledCrates.insert(crate);
  }
}

// ---- Removal ----

void ObstacleSpawner::PoolRacer(GameObject* racer) {
  if (!racer) return;
  racer->SetActive(false);
  if (RacerController** controller = spawnedRacers.find(racer)) {
    if (*controller) {
      (*controller)->ResetEffects(false);
      // Besides freeing the slot, this tells the running oil loop to end at its next check.
      if (*controller == oilRacer) oilRacer = nullptr;
    }
    // The pointer returned by find refers into the map, so the entry is erased only after its last
    // use.
    spawnedRacers.erase(racer);
  }
  pooledRacers.insert(racer);
}

void ObstacleSpawner::PoolAll() {
  PoolAllCollectables();
  PoolAllRacers();
}

void ObstacleSpawner::PoolAllCollectables() {
  PoolAllCoins();
  PoolAllPowerups();
  PoolAllCrates();
}

void ObstacleSpawner::PoolAllRacers() {
  for (const auto& entry : spawnedRacers) {
    RacerController* racer = entry.value;
    if (racer && racer->m_carPhysics) racer->m_carPhysics->StopAllEffects();
    entry.key->SetActive(false);
    if (racer) racer->ResetEffects(true);
    pooledRacers.insert(entry.key);
  }
  // Cleared after the walk, since erasing entries inside the loop would disturb the iteration.
  spawnedRacers.clear();
  oilRacer = nullptr;
  // The pooled cars' shadows go with them at once.
  if (Engine::watched()) FloodlightShadows::ForceUpdateAll();
}

void ObstacleSpawner::PoolPowerups(GameObject* box) {
  // The angle is passed by value, so it survives the erasing of the entry it was read from. A box
  // that is not on the track is ignored.
  if (const float* theta = spawnedPowerups.find(box)) PoolPowerups(*theta);
}

void ObstacleSpawner::PoolPowerups(float theta) {
  m_scratch.clear();
  for (const auto& entry : spawnedPowerups)
    if (entry.value == theta) m_scratch.push_back(entry.key);
  for (GameObject* box : m_scratch) {
    spawnedPowerups.erase(box);
    box->SetActive(false);
    pooledPowerups.insert(box);
  }
}

void ObstacleSpawner::PoolAllPowerups() {
  for (const auto& entry : spawnedPowerups) {
    entry.key->SetActive(false);
    pooledPowerups.insert(entry.key);
  }
  spawnedPowerups.clear();
}

void ObstacleSpawner::PoolCoin(GameObject* coin) {
  // The erase doubles as a guard: a coin already pooled is not found, so a second call cannot
  // insert it again.
  if (!spawnedCoins.erase(coin)) return;
  coin->SetActive(false);
  pooledCoins.insert(coin);
}

void ObstacleSpawner::PoolAllCoins() {
  for (const auto& entry : spawnedCoins) {
    entry.key->SetActive(false);
    pooledCoins.insert(entry.key);
  }
  spawnedCoins.clear();
}

void ObstacleSpawner::PoolCrate(Transform* crate) {
  if (!spawnedCrates.erase(crate)) return;
  crate->gameObject()->SetActive(false);
  pooledCrates.insert(crate->gameObject());
}

void ObstacleSpawner::PoolAllCrates() {
  for (Transform* crate : spawnedCrates) {
    crate->gameObject()->SetActive(false);
    pooledCrates.insert(crate->gameObject());
  }
  spawnedCrates.clear();
}

void ObstacleSpawner::PoolOutOfRangeCollectables() {
  // Boxes and coins by the angle they were spawned at.
  m_scratch.clear();
  for (const auto& entry : spawnedPowerups)
    if (isOutOfRange(entry.value)) m_scratch.push_back(entry.key);
  // The boxes are pooled in place because PoolPowerups(theta) clears m_scratch, the very list
  // being walked. PoolCoin and PoolCrate do not touch the scratch lists.
  for (GameObject* box : m_scratch) {
    spawnedPowerups.erase(box);
    box->SetActive(false);
    pooledPowerups.insert(box);
  }
  m_scratch.clear();
  for (const auto& entry : spawnedCoins)
    if (isOutOfRange(entry.value)) m_scratch.push_back(entry.key);
  for (GameObject* coin : m_scratch) PoolCoin(coin);
  // Crates where they are now.
  m_crateScratch.clear();
  for (Transform* crate : spawnedCrates)
    if (isOutOfRange(crate->position())) m_crateScratch.push_back(crate);
  for (Transform* crate : m_crateScratch) PoolCrate(crate);
}

// ---- Queries ----

bool ObstacleSpawner::isOutOfRange(float theta) const {
  if (noDespawning) return false;
  const float playerTheta = TrackManager::playerActive() ? PlayerTheta() : 0.0f;
  // The difference is wrapped to one turn, so angles beyond a full lap compare correctly. With the
  // player at 0.5 and an object at 3.0, a is 2.5: past 2.094 and below pi, so it is out of range.
  // The cap at pi leaves the other half of the oval to the second test.
  const float a = MathExtension::mod(theta - playerTheta, kTwoPi);
  if (a <= Mathf::PI && a >= maxThetaAhead()) return true;
  const float b = MathExtension::mod(playerTheta - theta, kTwoPi);
  return b >= maxThetaBehind() && b <= Mathf::PI;
}

bool ObstacleSpawner::isOutOfRange(Vector3 position) const {
  return isOutOfRange(TrackManager::instance ? TrackManager::instance->GetTheta(position) : 0.0f);
}

bool ObstacleSpawner::isRacer(const GameObject* object) const {
  return object && spawnedRacers.contains(const_cast<GameObject*>(object));
}

// ---- The oil on the player's screen ----

void ObstacleSpawner::FixedUpdate() {
  const PlayerController* player = PlayerController::instance;
  if (!player || !player->m_carPhysics) return;
  // Keeps the last two physics samples so that Update can blend between them: 0.2 and 0.6 at a
  // factor of 0.5 give an alpha of 0.4. Without a player the samples stay as they were, and Update
  // uses 0 instead.
  lastOil = currentOil;
  currentOil = player->m_carPhysics->oilAmount;
}

void ObstacleSpawner::Update() {
  if (!OilSplat) return;
  const PlayerController* player = PlayerController::instance;
  const float oil = player && player->m_carPhysics
                        ? Mathf::Lerp(lastOil, currentOil, EnhancedTime::interpolationFactor())
                        : 0.0f;
  if (oil > 0.0f) {
    OilSplat->SetEnabled(true);
    Color c = OilSplat->color;
    c.a = oil;
    OilSplat->color = c;
  } else {
    OilSplat->SetEnabled(false);
  }
}

}  // namespace ovalon
