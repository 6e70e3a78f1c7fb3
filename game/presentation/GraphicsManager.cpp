/*
 * Lends pooled particle systems to moving targets, fires one-shot bursts at points, and sets up
 * floodlight shadows and the jumbotron picture. Initialize fills the pools; a request then moves a
 * system from its group's pool to the active list, where an entry ties it to a target.
 * UpdateFollowers places it at each late update until a give-back, a clear or the loss of its
 * target sends it home. Callers hold plain pointers that go stale when a system is lent out again,
 * so give-backs and keep requests look the pointer up in the active list first.
 */
#include "game/presentation/GraphicsManager.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "game/core/RunState.h"
#include "game/presentation/CustomBloom.h"
#include "game/presentation/EffectTemplates.h"
#include "game/presentation/FloodlightShadows.h"

namespace ovalon {

GraphicsManager::GraphicsManager() : m_followSystem(*this) {}

// If OnDestroy has run, the flag is already clear; otherwise this takes the system out, so the
// engine is not left with a pointer into a dead manager.
GraphicsManager::~GraphicsManager() {
  if (m_systemRegistered) Engine::RemoveSystem(&m_followSystem);
}

void GraphicsManager::FollowSystem::OnLateUpdate() {
  if (m_owner.isActiveAndEnabled()) m_owner.UpdateFollowers();
}

namespace {
struct ShadowRequest {
  ObjectRef<Transform> body;
  Bounds bounds;
  bool accurate = false;
};
std::vector<ShadowRequest>& PendingShadows() {
  static std::vector<ShadowRequest> pending;
  return pending;
}
}  // namespace

void GraphicsManager::Initialize() {
  // The engine runs the frame as fast as the window allows and the screen never sleeps: nothing to set.
  Shader::SetGlobalFloat(ShaderIDs::ShadowBlur, ShadowBlur);
  // An offset of d / sqrt(2) along both axes is d long, so the diagonal values match the straight
  // ones: a BloomBlur of 2 gives 1 and 2 straight, about 0.71 and 1.41 diagonal.
  Shader::SetGlobalFloat(ShaderIDs::BlurHalf, BloomBlur * 0.5f);
  Shader::SetGlobalFloat(ShaderIDs::BlurFull, BloomBlur);
  Shader::SetGlobalFloat(ShaderIDs::BlurDiagonal, BloomBlur / std::sqrt(2.0f));
  Shader::SetGlobalFloat(ShaderIDs::BlurDiagonalHalf, BloomBlur * 0.5f / std::sqrt(2.0f));
  CollectBlooms();
  // The bodies set up before the manager was there (only those still alive and in this scene).
  std::vector<ShadowRequest> pending;
  // Swapping first empties the shared list, so each request is handled once. Those whose body is
  // dead or in another scene are dropped, not kept for a later manager.
  pending.swap(PendingShadows());
  for (const ShadowRequest& r : pending)
    if (Transform* body = r.body.get(); body && body->gameObject()->scene() == scene())
      SpawnFloodlightShadows(body, r.bounds, r.accurate);
  // Everything above runs on every call, so a repeated Initialize refreshes the shader values and
  // blooms and takes in waiting shadows.
  if (m_initialized) return;  // the pools are made once
  m_initialized = true;

  m_particlesParent = scene()->CreateGameObject("Particles", transform())->transform();
  // These three tables are indexed by the Group value, so their order must be the enum's; a new
  // group needs a row in each.
  const Template* following[GroupCount] = {&fireTemplate, &smokeTemplate, &tireSmokeTemplate,
                                           &oilTemplate,  &dirtTemplate,  &markerTemplate};
  const Template defaults[GroupCount] = {EffectTemplates::Fire(), EffectTemplates::Smoke(),
                                         EffectTemplates::TireSmoke(), EffectTemplates::Oil(),
                                         EffectTemplates::Dirt(), EffectTemplates::Marker()};
  const char* names[GroupCount] = {"Fire", "Smoke", "Tire Smoke", "Oil", "Dirt", "Marker"};
  for (int g = 0; g < GroupCount; ++g) {
    EffectGroup& eg = m_groups[static_cast<size_t>(g)];
    int size = PoolSize(static_cast<Group>(g));
    // A system is in one of the two lists at a time, so neither outgrows this size and later moves
    // between them need no new memory.
    eg.pool.reserve(static_cast<size_t>(size));
    eg.active.reserve(static_cast<size_t>(size));
    const Template& t = *following[g] ? *following[g] : defaults[g];
    for (int i = 0; i < size; ++i)
      if (ParticleSystem* ps = Make(t, names[g])) eg.pool.push_back(ps);
  }

  const Template& sparks = sparksTemplate ? sparksTemplate : EffectTemplates::Sparks();
  for (auto& ps : m_sparks) ps = Make(sparks, "Sparks");
  const Template& explosion = powerupExplosionTemplate ? powerupExplosionTemplate : EffectTemplates::PowerupExplosion();
  for (auto& ps : m_powerupExplosions) ps = Make(explosion, "Powerup Explosion");

  // Makes a lone system and reads the most particles its first burst can hold, because EmitAt
  // passes a count to Emit instead of playing the burst. Without a system or a burst the count is
  // 0.
  auto single = [&](const Template& t, Template fallback, const char* name, int& count) {
    ParticleSystem* ps = Make(t ? t : fallback, name);
    count = ps && !ps->bursts.empty() ? ps->bursts.front().maxCount : 0;
    return ps;
  };
  m_fireyExplosion = single(fireyExplosionTemplate, EffectTemplates::FireyExplosion(), "Firey Explosion",
                            fireyExplosionEmissionCount);
  m_iceExplosion = single(iceExplosionTemplate, EffectTemplates::IceExplosion(), "Ice Explosion",
                          iceExplosionEmissionCount);
  m_shrink = single(shrinkTemplate, EffectTemplates::Shrink(), "Shrink", shrinkEmissionCount);
  m_coinCollect = single(coinCollectTemplate, EffectTemplates::CoinCollect(), "Coin Collect",
                         coinCollectEmissionCount);

  static_assert(FollowSystem::kOrder < RenderSystem::kOrder, "followers move before the particles are simulated");
  // Comes after the early return above, so a repeated Initialize does not add the system twice.
  Engine::AddSystem(&m_followSystem, FollowSystem::kOrder);
  m_systemRegistered = true;
}

void GraphicsManager::CollectBlooms() { FindObjectsOfType<CustomBloom>(customBlooms, true); }

// Looks in the children as well, so a template may carry its particle system below the root.
// Stopping and clearing makes the new system idle whatever state the template starts in. Null
// means no object or no particle system.
ParticleSystem* GraphicsManager::Make(const Template& effect, const char* name) {
  GameObject* go = Instantiate(effect, m_particlesParent);
  if (!go) return nullptr;
  go->name = name;
  ParticleSystem* ps = go->GetComponentInChildren<ParticleSystem>(true);
  if (ps) ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
  return ps;
}

// ---- Following effects ----

int GraphicsManager::FindActive(const EffectGroup& g, const ParticleSystem* system) const {
  if (!system) return -1;
  for (size_t i = 0; i < g.active.size(); ++i)
    if (g.active[i].system == system) return static_cast<int>(i);
  return -1;
}

// The offset is in the target's own space: with the target at (10, 0, 5), unturned and unscaled,
// an offset of (0, 1, 0) puts the effect at (10, 1, 5). Without matchRotation the system keeps the
// rotation it had, perhaps from an earlier loan.
void GraphicsManager::Place(const Entry& entry) {
  Transform* target = entry.target.target.get();
  Transform* own = entry.target.particleSystemTransform;
  if (!target || !own) return;
  Vector3 position = target->TransformPoint(entry.target.targetLocalPosition);
  if (entry.target.matchRotation)
    own->SetPositionAndRotation(position, target->rotation());
  else
    own->SetPosition(position);
}

// Lends a random pooled system to a target. An empty pool gives null; no system is pulled off
// another target, so callers must cope with getting nothing.
ParticleSystem* GraphicsManager::Take(Group g, Transform* target, Vector3 localPosition, bool matchRotation) {
  EffectGroup& eg = group(g);
  if (eg.pool.empty() || !target) return nullptr;
  size_t index = static_cast<size_t>(Random::Range(0, static_cast<int>(eg.pool.size())));
  ParticleSystem* ps = eg.pool[index];
  eg.pool.erase(eg.pool.begin() + static_cast<std::ptrdiff_t>(index));
  Entry entry;
  entry.system = ps;
  entry.target.target = target;
  entry.target.targetObject = target->gameObject();
  entry.target.targetLocalPosition = localPosition;
  entry.target.matchRotation = matchRotation;
  entry.target.particleSystemTransform = ps->transform();
  eg.active.push_back(entry);
  ps->Play();
  // Placed now as well, so the effect does not wait at its last spot for the next late update.
  Place(entry);
  return ps;
}

// Keeps the current system only while it is active and still on this target; its old offset and
// rotation setting then stay, whatever is passed. If the pointer is stale and the system now
// follows something else, it is left there and another is taken from the pool.
ParticleSystem* GraphicsManager::TakeOrKeep(Group g, ParticleSystem* current, Transform* target,
                                            Vector3 localPosition, bool matchRotation) {
  int index = FindActive(group(g), current);
  if (index >= 0 && target && group(g).active[static_cast<size_t>(index)].target.target.get() == target)
    return current;
  return Take(g, target, localPosition, matchRotation);
}

// Returns null in every case, so a caller can clear its pointer by assigning the result. A system
// that is not active is left alone, so a second give-back does nothing and cannot put it in the
// pool twice.
ParticleSystem* GraphicsManager::GiveBack(Group g, ParticleSystem* system, const Transform* current,
                                          bool onlyIfCurrent, bool stopEmittingAndClear) {
  EffectGroup& eg = group(g);
  int index = FindActive(eg, system);
  if (index < 0) return nullptr;
  // Guards against a stale pointer: if car A's smoke has since gone to car B, a late give-back
  // naming A changes nothing and B keeps it.
  if (onlyIfCurrent && eg.active[static_cast<size_t>(index)].target.target.get() != current) return nullptr;
  // StopEmitting lets the particles in the air live out their time even though the system goes
  // back to the pool at once.
  system->Stop(stopEmittingAndClear ? ParticleSystemStopBehavior::StopEmittingAndClear
                                    : ParticleSystemStopBehavior::StopEmitting);
  eg.active.erase(eg.active.begin() + index);
  eg.pool.push_back(system);
  return nullptr;
}

void GraphicsManager::UpdateFollowers() {
  for (EffectGroup& eg : m_groups) {
    // Walks backwards so an erase moves only entries already visited: dropping index 1 of 3 shifts
    // down old index 2, which was done first. The test comes before the decrement, so an empty
    // list never enters the loop.
    for (size_t i = eg.active.size(); i-- > 0;) {
      Entry& e = eg.active[i];
      GameObject* targetObject = e.target.targetObject.get();
      // An inactive target counts as lost, and the effect does not come back by itself when the
      // target does; it has to be requested again.
      if (!targetObject || !targetObject->activeInHierarchy() || !e.target.target) {
        // Its particles live on; the emitter goes home.
        e.system->Stop(ParticleSystemStopBehavior::StopEmitting);
        // The push has to come before the erase, because e refers to a slot in active.
        eg.pool.push_back(e.system);
        eg.active.erase(eg.active.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      Place(e);
    }
  }
}

void GraphicsManager::ClearGroup(Group g) {
  EffectGroup& eg = group(g);
  // Pooled systems are cleared too, since one given back with StopEmitting may still have
  // particles in the air. Pointers held by callers lapse here: a give-back then does nothing and a
  // keep request takes a system anew.
  for (ParticleSystem* ps : eg.pool) ps->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
  for (Entry& e : eg.active) {
    e.system->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    eg.pool.push_back(e.system);
  }
  eg.active.clear();
}

void GraphicsManager::ClearAllParticles() {
  for (int g = 0; g < GroupCount; ++g) ClearGroup(static_cast<Group>(g));
}

// This form takes another system on every call. Code that asks repeatedly for the same target
// needs the form with a current pointer, or the pool drains.
ParticleSystem* GraphicsManager::RequestFire(Transform* target, Vector3 localPosition, bool matchRotation) {
  return Take(Group::Fire, target, localPosition, matchRotation);
}
ParticleSystem* GraphicsManager::RequestFire(ParticleSystem* current, Transform* target, Vector3 localPosition,
                                             bool matchRotation) {
  return TakeOrKeep(Group::Fire, current, target, localPosition, matchRotation);
}
ParticleSystem* GraphicsManager::RequestSmoke(Transform* target, Vector3 localPosition, bool matchRotation) {
  return Take(Group::Smoke, target, localPosition, matchRotation);
}
ParticleSystem* GraphicsManager::RequestSmoke(ParticleSystem* current, Transform* target, Vector3 localPosition,
                                              bool matchRotation) {
  return TakeOrKeep(Group::Smoke, current, target, localPosition, matchRotation);
}
ParticleSystem* GraphicsManager::RequestTireSmoke(Transform* target, Vector3 localPosition, bool matchRotation) {
  // Tyre smoke and dirt exclude each other: on a dirt track this gives null and RequestDirt can
  // answer, elsewhere the other way round. Null can thus mean the wrong surface as well as an
  // empty pool.
  if (RunState::isDirtTrack()) return nullptr;
  return Take(Group::TireSmoke, target, localPosition, matchRotation);
}
ParticleSystem* GraphicsManager::RequestTireSmoke(ParticleSystem* current, Transform* target, Vector3 localPosition,
                                                  bool matchRotation) {
  if (RunState::isDirtTrack()) return nullptr;
  return TakeOrKeep(Group::TireSmoke, current, target, localPosition, matchRotation);
}
ParticleSystem* GraphicsManager::RequestDirt(Transform* target, Vector3 localPosition, bool matchRotation) {
  if (!RunState::isDirtTrack()) return nullptr;
  return Take(Group::Dirt, target, localPosition, matchRotation);
}
ParticleSystem* GraphicsManager::RequestDirt(ParticleSystem* current, Transform* target, Vector3 localPosition,
                                             bool matchRotation) {
  if (!RunState::isDirtTrack()) return nullptr;
  return TakeOrKeep(Group::Dirt, current, target, localPosition, matchRotation);
}
ParticleSystem* GraphicsManager::RequestOil(Transform* target, Vector3 localPosition, bool matchRotation) {
  return Take(Group::Oil, target, localPosition, matchRotation);
}
ParticleSystem* GraphicsManager::RequestOil(ParticleSystem* current, Transform* target, Vector3 localPosition,
                                            bool matchRotation) {
  return TakeOrKeep(Group::Oil, current, target, localPosition, matchRotation);
}

// ---- Markers ----

namespace {
constexpr Vector3 kMarkerOffset{0.0f, 1.0f, 0.0f};
}

ParticleSystem* GraphicsManager::RequestMarker(Transform* target, Vector3 localPosition, bool matchRotation,
                                               Color color) {
  ParticleSystem* ps = Take(Group::Marker, target, localPosition, matchRotation);
  // Set on every loan, because a pooled marker still has the colour of its last user.
  if (ps) ps->startColor = color;
  return ps;
}
ParticleSystem* GraphicsManager::RequestMarker(ParticleSystem* current, Transform* target, Vector3 localPosition,
                                               bool matchRotation, Color color) {
  ParticleSystem* ps = TakeOrKeep(Group::Marker, current, target, localPosition, matchRotation);
  // A kept marker is recoloured too, so a friend can turn into an enemy without a new system.
  if (ps) ps->startColor = color;
  return ps;
}

// The friend, enemy and objective forms differ only in colour and share the Marker pool, so
// together they are limited by its size.
ParticleSystem* GraphicsManager::RequestFriendMarker(Transform* target) {
  return RequestMarker(target, kMarkerOffset, false, friendColor);
}
ParticleSystem* GraphicsManager::RequestFriendMarker(ParticleSystem* current, Transform* target) {
  return RequestMarker(current, target, kMarkerOffset, false, friendColor);
}
ParticleSystem* GraphicsManager::RequestFriendMarker(ParticleSystem* current, Transform* target,
                                                     Vector3 localPosition, bool matchRotation) {
  return RequestMarker(current, target, localPosition, matchRotation, friendColor);
}
ParticleSystem* GraphicsManager::RequestFriendMarker(Transform* target, Vector3 localPosition, bool matchRotation) {
  return RequestMarker(target, localPosition, matchRotation, friendColor);
}
ParticleSystem* GraphicsManager::RequestEnemyMarker(Transform* target) {
  return RequestMarker(target, kMarkerOffset, false, enemyColor);
}
ParticleSystem* GraphicsManager::RequestEnemyMarker(ParticleSystem* current, Transform* target) {
  return RequestMarker(current, target, kMarkerOffset, false, enemyColor);
}
ParticleSystem* GraphicsManager::RequestEnemyMarker(ParticleSystem* current, Transform* target,
                                                    Vector3 localPosition, bool matchRotation) {
  return RequestMarker(current, target, localPosition, matchRotation, enemyColor);
}
ParticleSystem* GraphicsManager::RequestEnemyMarker(Transform* target, Vector3 localPosition, bool matchRotation) {
  return RequestMarker(target, localPosition, matchRotation, enemyColor);
}
ParticleSystem* GraphicsManager::RequestObjectiveMarker(Transform* target) {
  return RequestMarker(target, kMarkerOffset, false, objectiveColor);
}
ParticleSystem* GraphicsManager::RequestObjectiveMarker(ParticleSystem* current, Transform* target) {
  return RequestMarker(current, target, kMarkerOffset, false, objectiveColor);
}
ParticleSystem* GraphicsManager::RequestObjectiveMarker(ParticleSystem* current, Transform* target,
                                                        Vector3 localPosition, bool matchRotation) {
  return RequestMarker(current, target, localPosition, matchRotation, objectiveColor);
}
ParticleSystem* GraphicsManager::RequestObjectiveMarker(Transform* target, Vector3 localPosition,
                                                        bool matchRotation) {
  return RequestMarker(target, localPosition, matchRotation, objectiveColor);
}

// ---- Give-backs ----

ParticleSystem* GraphicsManager::PoolFireParticle(ParticleSystem* system, bool stopEmittingAndClear) {
  return GiveBack(Group::Fire, system, nullptr, false, stopEmittingAndClear);
}
ParticleSystem* GraphicsManager::PoolFireParticle(ParticleSystem* system, Transform* current,
                                                  bool stopEmittingAndClear) {
  // Gives back only if the system still follows current, the form to use when the pointer may be
  // stale. The form above takes it back whoever it follows.
  return GiveBack(Group::Fire, system, current, true, stopEmittingAndClear);
}
ParticleSystem* GraphicsManager::PoolSmokeParticle(ParticleSystem* system, bool stopEmittingAndClear) {
  return GiveBack(Group::Smoke, system, nullptr, false, stopEmittingAndClear);
}
ParticleSystem* GraphicsManager::PoolSmokeParticle(ParticleSystem* system, Transform* current,
                                                   bool stopEmittingAndClear) {
  return GiveBack(Group::Smoke, system, current, true, stopEmittingAndClear);
}
ParticleSystem* GraphicsManager::PoolTireSmokeParticle(ParticleSystem* system, bool stopEmittingAndClear) {
  return GiveBack(Group::TireSmoke, system, nullptr, false, stopEmittingAndClear);
}
ParticleSystem* GraphicsManager::PoolTireSmokeParticle(ParticleSystem* system, Transform* current,
                                                       bool stopEmittingAndClear) {
  return GiveBack(Group::TireSmoke, system, current, true, stopEmittingAndClear);
}
ParticleSystem* GraphicsManager::PoolOilParticle(ParticleSystem* system, bool stopEmittingAndClear) {
  return GiveBack(Group::Oil, system, nullptr, false, stopEmittingAndClear);
}
ParticleSystem* GraphicsManager::PoolOilParticle(ParticleSystem* system, Transform* current,
                                                 bool stopEmittingAndClear) {
  return GiveBack(Group::Oil, system, current, true, stopEmittingAndClear);
}
ParticleSystem* GraphicsManager::PoolDirtParticle(ParticleSystem* system, bool stopEmittingAndClear) {
  return GiveBack(Group::Dirt, system, nullptr, false, stopEmittingAndClear);
}
ParticleSystem* GraphicsManager::PoolDirtParticle(ParticleSystem* system, Transform* current,
                                                  bool stopEmittingAndClear) {
  return GiveBack(Group::Dirt, system, current, true, stopEmittingAndClear);
}
ParticleSystem* GraphicsManager::PoolMarker(ParticleSystem* system, bool stopEmittingAndClear) {
  return GiveBack(Group::Marker, system, nullptr, false, stopEmittingAndClear);
}
ParticleSystem* GraphicsManager::PoolMarker(ParticleSystem* system, Transform* current, bool stopEmittingAndClear) {
  return GiveBack(Group::Marker, system, current, true, stopEmittingAndClear);
}

// ---- One-shots ----

namespace {
template <size_t N>
ParticleSystem* FirstIdle(const std::array<ParticleSystem*, N>& set) {
  for (ParticleSystem* ps : set)
    if (ps && !ps->isPlaying()) return ps;
  return nullptr;
}
// Emits into one shared system, so a new burst can start while the last is still in the air; the
// built-in templates simulate in world space, so moving the emitter leaves those particles where
// they are. The answer is true even without a system.
bool EmitAt(ParticleSystem* ps, Vector3 point, int count) {
  if (ps) {
    ps->transform()->SetPosition(point);
    ps->Emit(count);
  }
  return true;
}
}  // namespace

bool GraphicsManager::SpawnSparks(Vector3 point) {
  // Null here means no spark system is idle; none is cut short to serve a new request.
  ParticleSystem* ps = FirstIdle(m_sparks);
  if (!ps) return false;
  ps->transform()->SetPosition(point);
  ps->Play();
  return true;
}

bool GraphicsManager::SpawnPowerupExplosion(Vector3 point, Color color) {
  ParticleSystem* ps = FirstIdle(m_powerupExplosions);
  if (!ps) return false;
  ps->transform()->SetPosition(point);
  ps->startColor = color;
  ps->Play();
  return true;
}

bool GraphicsManager::SpawnFireyExplosion(Vector3 point) {
  return EmitAt(m_fireyExplosion, point, fireyExplosionEmissionCount);
}
bool GraphicsManager::SpawnIceExplosion(Vector3 point) {
  return EmitAt(m_iceExplosion, point, iceExplosionEmissionCount);
}
bool GraphicsManager::SpawnShrink(Vector3 point) { return EmitAt(m_shrink, point, shrinkEmissionCount); }
bool GraphicsManager::SpawnCoinCollect(Vector3 point) {
  return EmitAt(m_coinCollect, point, coinCollectEmissionCount);
}

// ---- Other ----

void GraphicsManager::RequestFloodlightShadows(Transform* carBody, const Bounds& bodyBounds, bool accurateRaycasting) {
  // Before there is a manager the request waits in the list that Initialize empties; a null body
  // is not queued.
  if (instance) instance->SpawnFloodlightShadows(carBody, bodyBounds, accurateRaycasting);
  else if (carBody) PendingShadows().push_back({carBody, bodyBounds, accurateRaycasting});
}

GameObject* GraphicsManager::SpawnFloodlightShadows(Transform* carBody, const Bounds& bodyBounds,
                                                    bool accurateRaycasting) {
  if (!floodlightShadowTemplate || !carBody) return nullptr;
  GameObject* go = Instantiate(floodlightShadowTemplate, transform());
  if (auto* shadows = go->GetComponent<FloodlightShadows>()) {
    shadows->Initialize(carBody, bodyBounds);
    shadows->accurateRaycasting = accurateRaycasting;
  }
  return go;
}

// Finds the 16:9 part of the screen that goes on the jumbotron, in whole pixels. For 1600 x 1200
// with center 0.5 and no portrait blur it is 1600 x 900; its upper edge is 450 + 600 = 1050, so y
// is 150.
GraphicsManager::ScreenRegion GraphicsManager::BigScreenRegion(int screenWidth, int screenHeight, float center,
                                                               bool portraitBlur, float aspect) {
  ScreenRegion r;
  r.width = portraitBlur ? Mathf::RoundToInt(aspect * static_cast<float>(screenHeight)) : screenWidth;
  r.height = r.width * 9 / 16;
  // Too tall for the screen, so the height rules instead: 2560 x 1080 first gives 1440 rows, then
  // shrinks to 1920 x 1080.
  if (screenHeight < r.height) {
    r.height = screenHeight;
    r.width = screenHeight * 16 / 9;
  }
  // The portrait strip sits in the middle: with aspect 0.5 on 1920 x 1080 it is 540 wide and
  // starts at (1920 - 540) / 2 = 690.
  r.x = portraitBlur
            ? Mathf::RoundToInt((static_cast<float>(screenWidth) - aspect * static_cast<float>(screenHeight)) * 0.5f)
            : 0;
  float h = static_cast<float>(r.height);
  // The clamp keeps the region on the screen, and h cannot exceed the screen height after the
  // shrink above. At center 0.9 the 1600 x 1200 case would reach 1530, is held at 1200, and y
  // becomes 300.
  float top = Mathf::Clamp(h * 0.5f + static_cast<float>(screenHeight) * center, h, static_cast<float>(screenHeight));
  r.y = Mathf::RoundToInt(top - h);
  return r;
}

void GraphicsManager::CopyToJumbotron(const Texture& source, float center) {
  ScreenRegion r = BigScreenRegion(Screen::width(), Screen::height(), center, portraitBlurActive, portraitAspect);
  if (r.width <= 0 || r.height <= 0) return;
  // The texture is made again only when the region's size changes; the copy below does not scale,
  // so the two must match.
  if (!jumbotronTexture || jumbotronTexture->width() != r.width || jumbotronTexture->height() != r.height)
    jumbotronTexture = std::make_shared<RenderTexture>(r.width, r.height, 24, RenderTextureFormat::Default);
  Graphics::CopyTexture(source, r.x, r.y, r.width, r.height, *jumbotronTexture, 0, 0);
  if (jumbotron) jumbotron->SetTexture(ShaderIDs::MainTex, jumbotronTexture);
}

void GraphicsManager::OnDestroy() {
  jumbotronTexture.reset();
  // Clearing the flag keeps the destructor from removing the system a second time.
  if (m_systemRegistered) {
    Engine::RemoveSystem(&m_followSystem);
    m_systemRegistered = false;
  }
}

// ---- Queries ----

bool GraphicsManager::IsActive(Group g, const ParticleSystem* system) const {
  return FindActive(group(g), system) >= 0;
}
int GraphicsManager::ActiveCount(Group g) const { return static_cast<int>(group(g).active.size()); }
int GraphicsManager::PooledCount(Group g) const { return static_cast<int>(group(g).pool.size()); }
const ParticleTarget* GraphicsManager::FindTarget(Group g, const ParticleSystem* system) const {
  int index = FindActive(group(g), system);
  // Points into the active list, so it holds only until that list next changes.
  return index < 0 ? nullptr : &group(g).active[static_cast<size_t>(index)].target;
}

}  // namespace ovalon
