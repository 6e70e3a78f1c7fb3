#include "game/spawning/PowerupDisplay.h"

#include "engine/core/Scene.h"

namespace ovalon {

PowerupDisplay* PowerupDisplay::BuildWidgets(Scene& scene, Transform& parent) {
  GameObject* go = scene.CreateGameObject("PowerupDisplay", &parent);
  return go->AddComponent<PowerupDisplay>();
}

}  // namespace ovalon
