#pragma once
// Keeps the track populated round the player's car. Every AI racer and every pickup (powerup boxes, coins,
// crates) is built once, when the spawner initialises, and then recycled: activated at a track angle ahead
// of or behind the player, and deactivated again when it falls out of range, is collected, or the run ends.
// Three routines drive it: the gameplay loop (a run and the wreck after it), the oil loop (one racer that
// leaves oil patches behind it) and the menu loop (racers circulating behind the main menu). The spawner
// also shows the oil on the player's screen.
//
// Positions are track angles (radians) and lanes as ellipse radii. In Ovalon and Dustara cars travel towards
// growing angles; in Mirrex the player drives the other way, so every "ahead" changes sign or swaps with its
// "behind" twin there.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "game/cars/RacerController.h"
#include "game/cars/RacerSpawner.h"
#include "game/core/Singleton.h"
#include "game/spawning/PoolSet.h"

namespace ovalon {

class Image;
class Transform;

// What a running challenge changes about the spawning. The challenge sets ObstacleSpawner::challengeRules
// while it runs; without rules the defaults apply.
struct ChallengeSpawnRules {
  // The oil racer's chance per racer spawned ahead; below 0: the default 0.1.
  float customOilRate = -1.0f;
  // The chance that a racer comes from behind; below 0: the default 0.1.
  float customSpawnBehindRate = -1.0f;
  bool spawnRacers = true;
  bool spawnDefaultPowerups = true;
  bool spawnCrates = true;
};

class ObstacleSpawner : public Singleton<ObstacleSpawner>, public RacerSpawner {
 public:
  static constexpr float COIN_OFFSET = 1.0f;
  static constexpr float POWERUP_OFFSET = 2.0f;
  static constexpr float maxThetaAheadABS = 2.0943952f;           // 120 degrees
  static constexpr float maxThetaBehindABS = 0.5235988f;          // 30 degrees
  static constexpr float runEndedSpawnBehindByABS = 0.51487213f;  // 29.5 degrees
  static constexpr float spawnAheadByABS = 1.9039956f;            // 120 degrees / 1.1
  static constexpr float spawnBehindBy = 0.2617994f;              // 15 degrees
  static constexpr float menuSpawnTheta = 0.0f;
  static constexpr int COIN_COUNT = 40;
  static constexpr int MAX_COIN_STREAK = 6;
  static constexpr float COIN_CHANCE = 0.8f;
  static constexpr float CRATE_CHANCE = 0.025f;
  static constexpr float absDistanceBetweenCoins = 0.049087387f;  // pi / 64
  static constexpr float defaultOilRacerChance = 0.1f;
  static constexpr float defaultSpawnBehindChance = 0.1f;
  // No oil racer before the run has lasted this long (seconds).
  static constexpr float oilRacerAfter = 8.0f;

  // While true nothing is ever out of range (the set-pieces).
  static inline bool noDespawning = false;
  // The running challenge's rules (not owned), or null.
  static inline const ChallengeSpawnRules* challengeRules = nullptr;

  // ---- Scene data ----
  Template RacerTemplate;
  int racerCount = 20;
  // Racer i gets body i mod the count (replaced by SetRacerBodies).
  std::vector<Template> BodyTemplates;
  // The range of a racer's random speed offset (car physics speed units; 0 <= min <= max).
  float minSpeedVariance = 0.0f, maxSpeedVariance = 0.0f;
  float formationSpeed = 50.0f;
  int formationCount = 40;
  Template PowerupTemplate;
  // Lateral slots of a powerup row; the pool holds 8 rows.
  int PowerupCount = 3;
  Template CrateTemplate;
  int CrateCount = 4;
  Template CoinTemplate;
  // The full-screen oil on the player's screen.
  Image* OilSplat = nullptr;

  // ---- State ----
  PoolSet<GameObject*> pooledRacers;
  // The racers on the track; other parts of the game walk it (overtakes, collisions, powerups, challenges).
  PoolMap<GameObject*, RacerController*> spawnedRacers;
  // Active boxes with the angle of the row they were spawned in (the row's identity).
  PoolMap<GameObject*, float> spawnedPowerups;
  PoolSet<GameObject*> pooledPowerups;
  // Active coins with their spawn angle.
  PoolMap<GameObject*, float> spawnedCoins;
  PoolSet<GameObject*> pooledCoins;
  // Crates can be pushed, so their live position is what counts.
  PoolSet<Transform*> spawnedCrates;
  PoolSet<GameObject*> pooledCrates;
  // The player car's oil amount at the previous and the latest physics step.
  float lastOil = 0.0f, currentOil = 0.0f;
  // Gameplay ticks since the last powerup row, and the ticks wanted before the next one.
  int spawnTick = 0;
  int powerupSpawnTick = 0;
  // The racer dropping oil, or null.
  RacerController* oilRacer = nullptr;

  // ---- Mode-dependent distances ----
  static float maxThetaAhead();
  static float maxThetaBehind();
  static float spawnAheadBy();
  static float runEndedSpawnBehindBy();
  static float distanceBetweenCoins();
  static float oilRacerChance();
  static float spawnBehindChance();

  // ---- Life cycle and routines ----
  // Builds every pool and takes the racers' questions from now on.
  void Initialize() override;
  // The run's loop: started with a full spawn at a run's start, without one on a resume.
  Routine GameplaySpawnLoop(bool doFullSpawn);
  // Racers circulating behind the main menu.
  Routine MenuSpawnLoop();
  Routine OilSpawnLoop();
  // Starts the loops on the spawner (they stop with StopAllRoutines).
  void StartGameplaySpawnLoop(bool doFullSpawn);
  void StartMenuSpawnLoop();
  // Set-pieces for scene events: a two-by-two formation or a spread-out race round the whole oval.
  void SpawnFormation();
  void SpawnRace();
  void EnableDespawning();
  void DisableDespawning();

  // ---- Spawning ----
  RacerController* SpawnRacerGameplay();
  // Chooses the speed (and maybe makes it the oil racer), then spawns.
  RacerController* SpawnRacerAtTheta(float spawnTheta, bool behindPlayer);
  // Null when the pool is empty or a challenge keeps racers off the track.
  RacerController* SpawnRacerAtTheta(float spawnTheta, float speed);
  void DoFullSpawn(float playerTheta);
  void DoFullSpawn(float playerTheta, float thetaAhead, bool edgesOnly);
  void SpawnSpecial();
  void SpawnPowerups();
  // The box taken from the pool (back in the pool again when no ground was found), or null when the pool is
  // empty.
  GameObject* SpawnPowerup(float xRadius, float zRadius, float theta);
  void SpawnCoins();
  void SpawnCoin(float theta, float xRadius, float zRadius);
  void SpawnCrate();
  // A pit-lane speed: player speed x random [0.2, 0.6] + a random speed offset.
  float RandomPitSpeed() const override;
  // Builds racers until `count` are pooled.
  void FillRacers(int count);

  // ---- Removal and queries ----
  void PoolRacer(GameObject* racer) override;
  void PoolAll();
  void PoolAllCollectables() override;
  void PoolAllRacers();
  // Pools the whole row of a collected box.
  void PoolPowerups(GameObject* box);
  void PoolPowerups(float theta);
  void PoolAllPowerups();
  void PoolCoin(GameObject* coin);
  void PoolAllCoins();
  void PoolCrate(Transform* crate);
  void PoolAllCrates();
  bool isOutOfRange(float theta) const override;
  bool isOutOfRange(Vector3 position) const;
  bool isRacer(const GameObject* object) const override;
  int racersOnTrack() const override { return static_cast<int>(spawnedRacers.size()); }
  RacerController* racer(int index) const override { return spawnedRacers.at(static_cast<size_t>(index)).value; }
  void SetRacerBodies(const std::vector<Template>& bodies);

  // Places a pickup on the road at a track point, raised along the ground normal and facing the oncoming
  // player; false when the ground probe misses.
  static bool PositionCollectable(Transform* target, float xRadius, float zRadius, float theta, float offset);

  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  GameObject* BuildRacer(int index);
  void GiveBody(RacerController* racer, int index);
  void PoolOutOfRangeCollectables();
  void SetPowerupTick();
  static float PlayerTheta();
  static float PlayerSpeed();
  static float PlayerMinSpeed();

  Transform* m_racersParent = nullptr;
  Transform* m_powerupsParent = nullptr;
  Transform* m_coinsParent = nullptr;
  Transform* m_cratesParent = nullptr;
  int m_racersBuilt = 0;
  bool m_initialized = false;
  // Scratch lists for walking a collection while removing from it.
  std::vector<GameObject*> m_scratch;
  std::vector<Transform*> m_crateScratch;
};

}  // namespace ovalon
