#include "game/spawning/PitPoints.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/RunState.h"
#include "game/events/RunEvents.h"
#include "game/scoring/ScoreManager.h"

namespace ovalon {

void PitPoints::OnEnable() {
  // A cooldown cut short by the zone going away does not keep it closed.
  canPit = true;
}

void PitPoints::OnTriggerEnter(Collider& other) {
  const Rigidbody* body = other.attachedRigidbody();
  if (!canPit || !body || !body->gameObject()->CompareTag("Player")) return;
  RunEvents::Report(PitStopMade{});
  ScoreManager::PitBonus();
  StartRoutine(Cooldown());
}

Routine PitPoints::Cooldown() {
  canPit = false;
  co_await WaitForSeconds(cooldown);
  canPit = true;
}

}  // namespace ovalon
