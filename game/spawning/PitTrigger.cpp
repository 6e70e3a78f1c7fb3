/*
 * Passes one message, chosen by type, up from the entering collider's object.
 */
#include "game/spawning/PitTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"

namespace ovalon {

void PitTrigger::OnTriggerEnter(Collider& other) { other.gameObject()->SendMessageUpwards(message()); }

}  // namespace ovalon
