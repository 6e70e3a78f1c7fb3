#include "game/scenes/PowerupRig.h"

#include "engine/core/Scene.h"
#include "game/spawning/PowerupManager.h"

namespace ovalon::PowerupRig {

PowerupManager* Build(Scene& scene, GameObject& playerCar) {
  (void)playerCar;
  GameObject* go = scene.CreateGameObject("PowerupManager");
  return go->AddComponent<PowerupManager>();
}

}  // namespace ovalon::PowerupRig
