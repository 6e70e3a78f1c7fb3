#include "game/sim/BotSight.h"

#include <cmath>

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
#include "game/spawning/Powerup.h"
#include "game/spawning/PowerupTypes.h"

namespace ovalon {

namespace {

// Where a thing is on the track as a driver judges it: how far round (angle on the middle lane), how far
// across (width fraction, not clamped: the apron and the pit lane lie below 0) and the direction of travel
// along the track there.
struct TrackPlace {
  float theta, width;
  Vector3 along;  // unit, horizontal, in the driving direction
  Vector3 out;    // unit, horizontal, towards the outer wall
};

struct Sight {
  const TrackManager& track;
  Vector3 position, velocity;
  float direction;
  BotView& view;
  TrackPlace car;
  float metresPerRadian;  // along the track at the car, per radian of track angle

  TrackPlace PlaceOf(Vector3 at) const {
    TrackPlace p;
    p.theta = track.GetTheta(at);
    const float c = std::cos(p.theta), s = std::sin(p.theta);
    const Vector3 inner{c * track.minXRadius, 0.0f, s * track.minZRadius};
    const Vector3 across = Vector3{c * track.maxXRadius, 0.0f, s * track.maxZRadius} - inner;
    const float lengthSquared = Vector3::Dot(across, across);
    p.width = lengthSquared > 0 ? Vector3::Dot(Vector3{at.x, 0.0f, at.z} - inner, across) / lengthSquared : 0.0f;
    p.along = (Vector3{-track.avgXRadius * s, 0.0f, track.avgZRadius * c} * direction).normalized();
    p.out = Vector3{c / track.avgXRadius, 0.0f, s / track.avgZRadius}.normalized();
    return p;
  }

  // Adds what lies on the road ahead within sight or alongside (its own velocity: zero for what stands still).
  void Add(BotView::Kind kind, Vector3 at, Vector3 itsVelocity = Vector3::zero()) {
    if (view.thingCount >= BotView::kMaxThings) return;
    const TrackPlace p = PlaceOf(at);
    float turn = MathExtension::mod(direction * (p.theta - car.theta), 2.0f * Mathf::PI);
    if (turn > Mathf::PI) turn -= 2.0f * Mathf::PI;
    const float ahead = turn * metresPerRadian;
    if (ahead > BotView::kSightRange || ahead < -BotView::kSightBehind) return;
    if (p.width < -0.6f || p.width > 1.05f) return;  // behind the pit wall or off the road
    BotView::Thing& thing = view.things[view.thingCount++];
    thing.kind = kind;
    thing.distance = ahead;
    thing.width = p.width;
    thing.closing = Vector3::Dot(velocity, car.along) - Vector3::Dot(itsVelocity, p.along);
    thing.widthRate = Vector3::Dot(itsVelocity, p.out) / view.trackWidth;
  }
};

}  // namespace

void SeeTheRoadAhead(const TrackManager& track, Vector3 position, Vector3 velocity, BotView& view) {
  view.speed = velocity.magnitude();
  view.trackWidth = track.maxXRadius - track.minXRadius;
  view.dirt = RunState::isDirtTrack();
  Sight sight{track, position, velocity, RunState::direction(), view, {}, 0.0f};
  sight.car = sight.PlaceOf(position);
  {
    const float c = std::cos(sight.car.theta), s = std::sin(sight.car.theta);
    const float x = track.minXRadius + (track.maxXRadius - track.minXRadius) * sight.car.width;
    const float z = track.minZRadius + (track.maxZRadius - track.minZRadius) * sight.car.width;
    sight.metresPerRadian = std::sqrt(x * x * s * s + z * z * c * c);
  }
  if (const Transform* car = TrackManager::playerTransform) {
    const Vector3 forward = car->forward();
    view.heading = std::atan2(Vector3::Dot(forward, sight.car.out), Vector3::Dot(forward, sight.car.along));
  }
  if (const ObstacleSpawner* spawner = ObstacleSpawner::instance) {
    for (const auto& entry : spawner->spawnedRacers) {
      if (!entry.key->activeInHierarchy()) continue;
      const RacerController* racer = entry.value;
      const Vector3 v = racer && racer->m_rigidbody ? racer->m_rigidbody->velocity() : Vector3::zero();
      sight.Add(BotView::Kind::Racer, entry.key->transform()->position(), v);
    }
    for (const auto& entry : spawner->spawnedCoins)
      if (entry.key->activeInHierarchy()) sight.Add(BotView::Kind::Coin, entry.key->transform()->position());
    for (const auto& entry : spawner->spawnedPowerups) {
      if (!entry.key->activeInHierarchy()) continue;
      const Powerup* box = entry.key->GetComponent<Powerup>();
      const bool turbo = box && box->powerupType == static_cast<int>(PowerupTypes::Turbo);
      sight.Add(turbo ? BotView::Kind::Turbo : BotView::Kind::Box, entry.key->transform()->position());
    }
    for (const Transform* crate : spawner->spawnedCrates)
      if (crate->gameObject()->activeInHierarchy()) sight.Add(BotView::Kind::Crate, crate->position());
  }
  if (const GroundDecals* decals = GroundDecals::instance)
    for (const DecalData& decal : decals->UsedDecals())
      if (decal.decalType == DecalTypes::Oil && decal.transform) sight.Add(BotView::Kind::Oil, decal.transform->position());
}

}  // namespace ovalon
