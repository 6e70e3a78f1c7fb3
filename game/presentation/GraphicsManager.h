#pragma once
// The effects pool and a few global render settings. Every particle effect of a run is made here once, at
// initialisation, under one "Particles" object, and lent out: effects that follow a car (fire, smoke, tyre
// smoke, oil spray, dirt, coloured markers) and one-shot bursts at a point (sparks, explosions, shrink puffs,
// coin sparkle). Following effects are moved onto their targets once per frame, after every component's
// LateUpdate and before the particles are simulated; an effect whose target has been deactivated goes back
// to its pool then, its particles living on. The manager also copies the camera picture onto the stadium's
// big screen.
//
// Handles are plain ParticleSystem pointers; "none" is nullptr. Give-back calls always return nullptr so a
// caller clears its handle in one step:  m_smoke = gm->PoolSmokeParticle(m_smoke);
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"
#include "game/core/Singleton.h"
#include "game/presentation/ShaderIDs.h"

namespace ovalon {

class CarBody;
class CustomBloom;
class Material;
class ParticleSystem;
class RenderTexture;
class Texture;
class Transform;

// One following effect: what it follows and how.
struct ParticleTarget {
  ObjectRef<Transform> target;
  ObjectRef<GameObject> targetObject;
  Vector3 targetLocalPosition;
  bool matchRotation = false;
  Transform* particleSystemTransform = nullptr;
};

class GraphicsManager : public Singleton<GraphicsManager> {
 public:
  static constexpr int maxStandardParticleSystems = 10;
  static constexpr int maxNumerousParticleSystems = 40;
  static constexpr int maxSuperParticleSystems = 60;
  static constexpr int sparksCount = 40;
  static constexpr int powerupExplosionCount = 10;

  // The following groups, in the order of the per-frame update.
  enum class Group { Fire, Smoke, TireSmoke, Oil, Dirt, Marker };
  static constexpr int GroupCount = 6;
  static constexpr int PoolSize(Group group) {
    switch (group) {
      case Group::Fire:
      case Group::Smoke: return maxStandardParticleSystems;
      case Group::TireSmoke:
      case Group::Oil:
      case Group::Marker: return maxNumerousParticleSystems;
      case Group::Dirt: return maxSuperParticleSystems;
    }
    return 0;
  }

  GraphicsManager();
  ~GraphicsManager() override;

  // ---- Settings (scene data) ----
  float ShadowBlur = 0.001f;
  float BloomBlur = 0.01f;
  Color friendColor{0.25f, 0.85f, 0.35f, 1.0f};
  Color enemyColor{0.95f, 0.2f, 0.15f, 1.0f};
  Color objectiveColor{1.0f, 0.8f, 0.1f, 1.0f};
  // Effect templates: each builds one object with a ParticleSystem on it (the game's own looks by default,
  // see EffectTemplates.h).
  Template fireTemplate, smokeTemplate, tireSmokeTemplate, oilTemplate, dirtTemplate, markerTemplate;
  Template sparksTemplate, powerupExplosionTemplate;
  Template fireyExplosionTemplate, iceExplosionTemplate, shrinkTemplate, coinCollectTemplate;
  // The car looks, the ice block put on frozen cars and the floodlight shadow under every car.
  std::string NormalCarShader{ShaderIDs::NormalCarShader};
  std::string MetalCarShader{ShaderIDs::MetalCarShader};
  Template iceBlockTemplate;
  Template floodlightShadowTemplate;
  // The big screen.
  std::shared_ptr<Material> jumbotron;
  std::shared_ptr<RenderTexture> jumbotronTexture;
  // The portrait-blur mode of the screen layout (inactive until that layout exists).
  bool portraitBlurActive = false;
  float portraitAspect = 9.0f / 16.0f;
  // Every bloom component of the scene, inactive ones too, found at initialisation.
  std::vector<CustomBloom*> customBlooms;

  // Burst sizes of the single-system one-shots, read from their first burst at initialisation.
  int fireyExplosionEmissionCount = 0;
  int iceExplosionEmissionCount = 0;
  int shrinkEmissionCount = 0;
  int coinCollectEmissionCount = 0;

  void Initialize() override;

  // ---- Following effects ----
  // A fresh effect from the group, or none. The `current` forms keep `current` when it is active in the
  // group and already follows `target` (its offset is left as it was); otherwise they take a fresh one
  // (the old one is not given back).
  ParticleSystem* RequestFire(Transform* target, Vector3 localPosition, bool matchRotation);
  ParticleSystem* RequestFire(ParticleSystem* current, Transform* target, Vector3 localPosition, bool matchRotation);
  ParticleSystem* RequestSmoke(Transform* target, Vector3 localPosition, bool matchRotation);
  ParticleSystem* RequestSmoke(ParticleSystem* current, Transform* target, Vector3 localPosition, bool matchRotation);
  // Never on the dirt track.
  ParticleSystem* RequestTireSmoke(Transform* target, Vector3 localPosition, bool matchRotation);
  ParticleSystem* RequestTireSmoke(ParticleSystem* current, Transform* target, Vector3 localPosition,
                                   bool matchRotation);
  // Only on the dirt track.
  ParticleSystem* RequestDirt(Transform* target, Vector3 localPosition, bool matchRotation);
  ParticleSystem* RequestDirt(ParticleSystem* current, Transform* target, Vector3 localPosition, bool matchRotation);
  ParticleSystem* RequestOil(Transform* target, Vector3 localPosition, bool matchRotation);
  ParticleSystem* RequestOil(ParticleSystem* current, Transform* target, Vector3 localPosition, bool matchRotation);

  // Markers take the given start colour; the short forms use the offset (0, 1, 0) and no rotation matching.
  ParticleSystem* RequestMarker(Transform* target, Vector3 localPosition, bool matchRotation, Color color);
  ParticleSystem* RequestMarker(ParticleSystem* current, Transform* target, Vector3 localPosition, bool matchRotation,
                                Color color);
  ParticleSystem* RequestFriendMarker(Transform* target);
  ParticleSystem* RequestFriendMarker(ParticleSystem* current, Transform* target);
  ParticleSystem* RequestFriendMarker(ParticleSystem* current, Transform* target, Vector3 localPosition,
                                      bool matchRotation);
  ParticleSystem* RequestFriendMarker(Transform* target, Vector3 localPosition, bool matchRotation);
  ParticleSystem* RequestEnemyMarker(Transform* target);
  ParticleSystem* RequestEnemyMarker(ParticleSystem* current, Transform* target);
  ParticleSystem* RequestEnemyMarker(ParticleSystem* current, Transform* target, Vector3 localPosition,
                                     bool matchRotation);
  ParticleSystem* RequestEnemyMarker(Transform* target, Vector3 localPosition, bool matchRotation);
  ParticleSystem* RequestObjectiveMarker(Transform* target);
  ParticleSystem* RequestObjectiveMarker(ParticleSystem* current, Transform* target);
  ParticleSystem* RequestObjectiveMarker(ParticleSystem* current, Transform* target, Vector3 localPosition,
                                         bool matchRotation);
  ParticleSystem* RequestObjectiveMarker(Transform* target, Vector3 localPosition, bool matchRotation);

  // Give-backs: the effect returns to its pool if it is active in the group (cleared at once with
  // stopEmittingAndClear, else its particles live on). The forms with `current` give it back only when it
  // follows that transform. Always nullptr.
  ParticleSystem* PoolFireParticle(ParticleSystem* system, bool stopEmittingAndClear = false);
  ParticleSystem* PoolFireParticle(ParticleSystem* system, Transform* current, bool stopEmittingAndClear = false);
  ParticleSystem* PoolSmokeParticle(ParticleSystem* system, bool stopEmittingAndClear = false);
  ParticleSystem* PoolSmokeParticle(ParticleSystem* system, Transform* current, bool stopEmittingAndClear = false);
  ParticleSystem* PoolTireSmokeParticle(ParticleSystem* system, bool stopEmittingAndClear = false);
  ParticleSystem* PoolTireSmokeParticle(ParticleSystem* system, Transform* current, bool stopEmittingAndClear = false);
  ParticleSystem* PoolOilParticle(ParticleSystem* system, bool stopEmittingAndClear = false);
  ParticleSystem* PoolOilParticle(ParticleSystem* system, Transform* current, bool stopEmittingAndClear = false);
  ParticleSystem* PoolDirtParticle(ParticleSystem* system, bool stopEmittingAndClear = false);
  ParticleSystem* PoolDirtParticle(ParticleSystem* system, Transform* current, bool stopEmittingAndClear = false);
  ParticleSystem* PoolMarker(ParticleSystem* system, bool stopEmittingAndClear = false);
  ParticleSystem* PoolMarker(ParticleSystem* system, Transform* current, bool stopEmittingAndClear = false);

  // ---- One-shot effects at a world point ----
  // The first idle system of the set plays at the point; false when all are playing.
  bool SpawnSparks(Vector3 point);
  bool SpawnPowerupExplosion(Vector3 point, Color color);
  // Emit the kept burst from the single system at the point. Always true.
  bool SpawnFireyExplosion(Vector3 point);
  bool SpawnIceExplosion(Vector3 point);
  bool SpawnShrink(Vector3 point);
  bool SpawnCoinCollect(Vector3 point);

  // ---- Other ----
  // Every following effect stops and vanishes at once and is back in its pool.
  void ClearAllParticles();
  // A floodlight-shadow object from its template, under the manager, set up for the car body (its transform
  // and its bounds measured from y = 0); none without a template.
  GameObject* SpawnFloodlightShadows(Transform* carBody, const Bounds& bodyBounds, bool accurateRaycasting);
  // The same through the manager when there is one; a body set up before the manager is registered (its
  // car is built with the scene) gets its shadows when the manager initialises.
  static void RequestFloodlightShadows(Transform* carBody, const Bounds& bodyBounds, bool accurateRaycasting);
  // Copies the band of the camera picture around `center` (a fraction of the screen height) onto the big
  // screen, at the screen's width and a 16:9 shape (see BigScreenSize).
  void CopyToJumbotron(const Texture& source, float center);

  // The big-screen size for a screen (integer arithmetic, 16:9, never taller than the screen).
  struct ScreenRegion {
    int width = 0, height = 0, x = 0, y = 0;
  };
  static ScreenRegion BigScreenRegion(int screenWidth, int screenHeight, float center, bool portraitBlur,
                                      float portraitAspect);

  // ---- Queries (tests, tools) ----
  bool IsActive(Group group, const ParticleSystem* system) const;
  int ActiveCount(Group group) const;
  int PooledCount(Group group) const;
  // The follow record of an active effect, or null.
  const ParticleTarget* FindTarget(Group group, const ParticleSystem* system) const;
  const std::array<ParticleSystem*, sparksCount>& sparks() const { return m_sparks; }
  const std::array<ParticleSystem*, powerupExplosionCount>& powerupExplosions() const { return m_powerupExplosions; }
  ParticleSystem* fireyExplosion() const { return m_fireyExplosion; }
  ParticleSystem* iceExplosion() const { return m_iceExplosion; }
  ParticleSystem* shrink() const { return m_shrink; }
  ParticleSystem* coinCollect() const { return m_coinCollect; }
  Transform* particlesParent() const { return m_particlesParent; }

  // The per-frame follow update (the engine calls it after LateUpdate; public for tools).
  void UpdateFollowers();

  void OnDestroy() override;

 private:
  struct Entry {
    ParticleSystem* system = nullptr;
    ParticleTarget target;
  };
  struct EffectGroup {
    std::vector<ParticleSystem*> pool;
    std::vector<Entry> active;  // in request order
  };
  // Runs the follow update after every component's LateUpdate and before the particles are simulated.
  class FollowSystem final : public EngineSystem {
   public:
    explicit FollowSystem(GraphicsManager& owner) : m_owner(owner) {}
    void OnLateUpdate() override;
    static constexpr int kOrder = 50;  // before the render system's particle step

   private:
    GraphicsManager& m_owner;
  };

  EffectGroup& group(Group g) { return m_groups[static_cast<size_t>(g)]; }
  const EffectGroup& group(Group g) const { return m_groups[static_cast<size_t>(g)]; }
  int FindActive(const EffectGroup& g, const ParticleSystem* system) const;
  ParticleSystem* Take(Group g, Transform* target, Vector3 localPosition, bool matchRotation);
  ParticleSystem* TakeOrKeep(Group g, ParticleSystem* current, Transform* target, Vector3 localPosition,
                             bool matchRotation);
  ParticleSystem* GiveBack(Group g, ParticleSystem* system, const Transform* current, bool onlyIfCurrent,
                           bool stopEmittingAndClear);
  void ClearGroup(Group g);
  static void Place(const Entry& entry);
  ParticleSystem* Make(const Template& effect, const char* name);
  void CollectBlooms();

  std::array<EffectGroup, GroupCount> m_groups;
  std::array<ParticleSystem*, sparksCount> m_sparks{};
  std::array<ParticleSystem*, powerupExplosionCount> m_powerupExplosions{};
  ParticleSystem* m_fireyExplosion = nullptr;
  ParticleSystem* m_iceExplosion = nullptr;
  ParticleSystem* m_shrink = nullptr;
  ParticleSystem* m_coinCollect = nullptr;
  Transform* m_particlesParent = nullptr;
  bool m_initialized = false;
  FollowSystem m_followSystem;
  bool m_systemRegistered = false;
};

}  // namespace ovalon
