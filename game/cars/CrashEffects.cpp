/*
 * Scores each collision with ImpactStrength and plays a crash sound at the first contact when the
 * score passes 0.01. Sparks are decided separately, from the relative speed and each contact's
 * normal. After a sound, canPlaySound stays false until BlockSound sets it again.
 */
#include "game/cars/CrashEffects.h"

#include <cmath>

#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/presentation/GraphicsManager.h"
#include "game/presentation/SoundManager.h"

namespace ovalon {

void CrashEffects::Awake() {
  m_transform = transform();
  m_rigidbody = GetComponent<Rigidbody>();
}

void CrashEffects::OnEnable() { canPlaySound = true; }

float CrashEffects::ImpactStrength(const Collision& collision) const {
  const Rigidbody* other = collision.rigidbody;
  float weight = 1.0f;
  if (other && !other->isKinematic() && m_rigidbody) {
    const float own = m_rigidbody->mass();
    // Equal masses give 0.5, so one head-on contact at 10 m/s scores 0.5 * 10 * 0.007 = 0.035; a
    // static or kinematic obstacle keeps the full weight of 1.
    weight = 1.0f - own / (own + other->mass());
  }
  float total = 0.0f;
  for (const ContactPoint& p : collision.contacts()) {
    // Contacts from below, such as landing on the road, add nothing.
    if (m_transform->InverseTransformDirection(p.normal).y > 0.8f) continue;
    total += std::fabs(weight * Vector3::Dot(p.normal, collision.relativeVelocity)) * 0.007f;
  }
  return total;
}

void CrashEffects::OnCollisionEnter(const Collision& collision) {
  GraphicsManager* gm = GraphicsManager::instance;
  const bool sparks = collision.relativeVelocity.sqrMagnitude() > kSparkSpeed * kSparkSpeed;
  if (sparks && gm)
    for (const ContactPoint& p : collision.contacts())
      if (m_transform->InverseTransformDirection(p.normal).y <= 0.8f) gm->SpawnSparks(p.point);
  const float total = ImpactStrength(collision);
  if (total > 0.01f && canPlaySound && collision.contactCount() > 0) {
    if (SoundManager* sounds = SoundManager::instance) sounds->PlayCrashAtPoint(total, collision.GetContact(0).point);
    // The flag drops only together with the routine that raises it again.
    if (gameObject()->activeInHierarchy()) {
      canPlaySound = false;
      StartRoutine(BlockSound());
    }
  }
}

Routine CrashEffects::BlockSound() {
  co_await WaitForSeconds(kSoundBlock);
  canPlaySound = true;
}

}  // namespace ovalon
