#include "game/sim/BotSight.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/RacerController.h"
#include "game/core/MathExtension.h"
#include "game/core/RunState.h"
#include "game/core/TrackManager.h"
#include "game/spawning/GroundDecals.h"
#include "game/spawning/ObstacleSpawner.h"

namespace ovalon {

namespace {

struct Sight {
  const TrackManager& track;
  Vector3 position, velocity;
  float playerTheta, direction;
  BotView& view;

  // Adds what lies ahead on the road within sight (its own velocity: zero for what stands still).
  void Add(BotView::Kind kind, Vector3 at, Vector3 itsVelocity = Vector3::zero()) {
    if (view.thingCount >= BotView::kMaxThings) return;
    const Vector3 to = at - position;
    const float distance = to.magnitude();
    if (distance > BotView::kSightRange) return;
    const float ahead = MathExtension::mod(direction * (track.GetTheta(at) - playerTheta), 2.0f * Mathf::PI);
    if (ahead > Mathf::PI / 2) return;  // behind
    const float width = track.GetWidth(at);
    if (width < -0.05f || width > 1.05f) return;  // in the pits or off the road
    BotView::Thing& thing = view.things[view.thingCount++];
    thing.kind = kind;
    thing.distance = distance;
    thing.width = width;
    thing.closing = distance > 1e-3f ? Vector3::Dot(velocity - itsVelocity, to / distance) : 0.0f;
  }
};

}  // namespace

void SeeTheRoadAhead(const TrackManager& track, Vector3 position, Vector3 velocity, BotView& view) {
  view.speed = velocity.magnitude();
  view.trackWidth = track.maxXRadius - track.minXRadius;
  Sight sight{track, position, velocity, track.GetTheta(position), RunState::direction(), view};
  if (const ObstacleSpawner* spawner = ObstacleSpawner::instance) {
    for (const auto& entry : spawner->spawnedRacers) {
      if (!entry.key->activeInHierarchy()) continue;
      const RacerController* racer = entry.value;
      const Vector3 v = racer && racer->m_rigidbody ? racer->m_rigidbody->velocity() : Vector3::zero();
      sight.Add(BotView::Kind::Racer, entry.key->transform()->position(), v);
    }
    for (const auto& entry : spawner->spawnedCoins)
      if (entry.key->activeInHierarchy()) sight.Add(BotView::Kind::Coin, entry.key->transform()->position());
    for (const auto& entry : spawner->spawnedPowerups)
      if (entry.key->activeInHierarchy()) sight.Add(BotView::Kind::Box, entry.key->transform()->position());
    for (const Transform* crate : spawner->spawnedCrates)
      if (crate->gameObject()->activeInHierarchy()) sight.Add(BotView::Kind::Crate, crate->position());
  }
  if (const GroundDecals* decals = GroundDecals::instance)
    for (const DecalData& decal : decals->UsedDecals())
      if (decal.decalType == DecalTypes::Oil && decal.transform) sight.Add(BotView::Kind::Oil, decal.transform->position());
}

}  // namespace ovalon
