#include "game/scenes/GameplayScene.h"

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace ovalon {

namespace {
void Build(Scene& scene) { (void)scene; }
}  // namespace

void GameplayScene::Register() {
  if (!SceneManager::IsRegistered(kName)) SceneManager::RegisterScene(std::string(kName), Build);
}

void GameplayScene::Load() {
  Register();
  SceneManager::LoadScene(kName);
}

}  // namespace ovalon
