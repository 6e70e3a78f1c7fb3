/*
 * Judges a touching collider by its topmost ancestor's tag, so a contact with a child part of the
 * car counts too.
 */
#include "game/spawning/Collectables.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/core/RunState.h"

namespace ovalon {

bool Collectables::IsPlayer(const Collider& collider) {
  if (!RunState::isPlaying() || collider.isTrigger()) return false;
  const Transform* root = collider.transform()->root();
  return root && root->gameObject()->CompareTag("Player");
}

}  // namespace ovalon
