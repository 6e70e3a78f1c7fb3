/*
 * Turns a racer's pass through the trigger into a sound and a dying bounce: the callback sets
 * shakeAmount and startTime, and Update moves the target towards a height built from them on the
 * startPosition that Start stored.
 */
#include "game/spawning/WhooshEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/spawning/ObstacleSpawner.h"
#include "game/presentation/SoundManager.h"

namespace ovalon {

// Squaring makes the shake fade quicker than the amount: at elapsed 0, amount 1 gives 0.25 and
// amount 0.5 gives 0.0625.
float WhooshEffect::ShakeOffset(float amount, double elapsed) {
  return static_cast<float>(amount * amount * std::cos(elapsed * 40.0) * 0.25);
}

void WhooshEffect::Start() {
  if (!shakeTarget) {
    SetEnabled(false);
    return;
  }
  startPosition = shakeTarget->localPosition();
}

void WhooshEffect::OnEnable() {
  if (!shakeTarget) SetEnabled(false);
}

void WhooshEffect::OnTriggerEnter(Collider& other) {
  const Rigidbody* body = other.attachedRigidbody();
  const ObstacleSpawner* spawner = ObstacleSpawner::instance;
  if (!body || !spawner || !spawner->isRacer(body->gameObject())) return;
  if (Whoosh)
    if (SoundManager* sounds = SoundManager::instance) sounds->PlayClipAtPoint(Whoosh, other.transform()->position());
  shakeAmount = 1.0f;
  startTime = Time::timeAsDouble();
}

void WhooshEffect::Update() {
  if (!shakeTarget) return;
  const float dt = Time::deltaTime();
  const Vector3 goal = startPosition + Vector3{0, ShakeOffset(shakeAmount, Time::timeAsDouble() - startTime), 0};
  shakeTarget->SetLocalPosition(Vector3::MoveTowards(shakeTarget->localPosition(), goal, 3.0f * dt));
  // Falls by one per second, so the goal settles at startPosition a second after the last racer.
  shakeAmount = std::max(0.0f, shakeAmount - dt);
}

}  // namespace ovalon
