/*
 * Moves one looping source with the target camera and sets its spread and volume from where that
 * camera is. Initialize sets up the source and SetTarget supplies the camera; LateUpdate skips the
 * frame while either is absent. Place works from the distance to the world origin and VolumeAt
 * from the stands, and neither uses the other's result.
 */
#include "game/presentation/CrowdSounds.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "game/core/MathExtension.h"
#include "game/core/TrackManager.h"
#include "game/presentation/SoundManager.h"

namespace ovalon {

namespace {

constexpr float kTwoPi = 6.2831853f;

// The angle of the arc [from, to] nearest theta.
float NearestOnArc(float theta, float from, float to) {
  // Wrapping lets an arc cross angle zero: from 6.0 to 0.5 the span is about 0.78.
  const float span = MathExtension::mod(to - from, kTwoPi);
  const float into = MathExtension::mod(theta - from, kTwoPi);
  if (into <= span) return theta;
  // Outside the arc: whichever end is nearer round the oval.
  return into - span < kTwoPi - into ? to : from;
}

}  // namespace

void CrowdSounds::Initialize() {
  m_transform = transform();
  if (!m_audioSource) {
    m_audioSource = SoundManager::instance ? SoundManager::instance->AddGameplaySource(*gameObject())
                                           : SoundManager::AddPositionalSource(*gameObject(), nullptr);
  }
  m_audioSource->clip = clip;
  m_audioSource->loop = true;
  m_audioSource->spread = 180.0f;
  m_audioSource->volume = volume;
  m_audioSource->Play();
}

void CrowdSounds::SetTarget(GameObject* rig) {
  if (!rig) return;
  if (Camera* camera = rig->GetComponentInChildren<Camera>(true)) target = camera->transform();
}

Vector3 CrowdSounds::Place(Vector3 camera, float& spread) {
  const float d = camera.magnitude();
  if (d <= surroundDistance) {
    spread = 180.0f;
    return camera;
  }
  // k is 0 at distance 20, 0.5 at 30 and 1 from 40 on, so position and spread leave the inner
  // circle's values without a jump.
  const float k = Mathf::Clamp01((d - surroundDistance) / surroundDistance);
  // The way round the oval at the camera (counter-clockwise), from the point a degree further on.
  Vector3 ahead;
  if (const TrackManager* track = TrackManager::instance) {
    ahead = track->GetDirectionAhead(camera, ThetaDelta, true);
  } else {
    ahead = TrackManager::GetLookPointAhead(camera, ThetaDelta, 1.0f, 1.0f) - camera;
  }
  // Normalizing drops the length of the step ahead, so only its direction matters and the offset
  // below is at most one unit.
  const Vector3 outwards = Vector3::Cross(Vector3::up(), ahead).normalized();
  spread = Mathf::Lerp(180.0f, 80.0f, k);
  return camera + outwards * Mathf::Lerp(0.0f, 1.0f, k);
}

float CrowdSounds::VolumeAt(Vector3 camera) const {
  float loudness = 0.0f;
  for (int i = 0; i < standCount; ++i) {
    const Stand& s = stands[static_cast<size_t>(i)];
    // Written as a negated test so that a NaN radius is skipped along with zero and negative ones.
    if (!(s.xRadius > 0 && s.zRadius > 0)) continue;
    const float theta = NearestOnArc(TrackManager::GetTheta(camera, s.xRadius, s.zRadius), s.from, s.to);
    const Vector3 seat = TrackManager::Evaluate(theta, s.xRadius, s.zRadius);
    const float distance = Vector2{camera.x - seat.x, camera.z - seat.z}.magnitude();
    const float closeness = 1.0f - Mathf::InverseLerp(nearDistance, farDistance, distance);
    // The strongest stand wins; stands are not summed, so two near ones do not push the volume up
    // together.
    loudness = std::max(loudness, s.share * closeness);
  }
  if (standCount == 0) loudness = 1.0f;
  // With the default settings this runs from 0.18 (0.6 x 0.3) far from the stands to 0.6 at full
  // loudness.
  return volume * Mathf::Lerp(farShare, 1.0f, loudness);
}

void CrowdSounds::LateUpdate() {
  if (!target || !m_audioSource) return;
  const Vector3 camera = target->position();
  float spread = 180.0f;
  m_transform->SetPosition(Place(camera, spread));
  m_audioSource->spread = spread;
  m_audioSource->volume = VolumeAt(camera);
}

}  // namespace ovalon
