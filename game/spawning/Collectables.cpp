#include "game/spawning/Collectables.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/core/GameplayManager.h"

namespace ovalon {

bool Collectables::IsPlayer(const Collider& collider) {
  if (!GameplayManager::isPlaying() || collider.isTrigger()) return false;
  const Transform* root = collider.transform()->root();
  return root && root->gameObject()->CompareTag("Player");
}

}  // namespace ovalon
