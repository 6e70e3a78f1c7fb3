/*
 * Brings up the scene's active managers once: it collects them, sorts them by rank, publishes
 * their instances and then initializes them. It also writes the save on pause and quit.
 */
#include "game/flow/SingletonManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/SingletonHelper.h"
#include "game/data/GameData.h"
#include "game/flow/GameplayManager.h"
#include "game/presentation/GraphicsManager.h"

namespace ovalon {

int SingletonManager::InitializationRank(const SingletonHelper& manager) {
  // The pools must exist before the game flow clears them and starts the menu.
  if (dynamic_cast<const GraphicsManager*>(&manager)) return 0;
  if (dynamic_cast<const GameplayManager*>(&manager)) return 2;
  return 1;
}

void SingletonManager::StartUp() {
  if (m_started) return;
  // Set before the work, so a call made during start-up returns at once.
  m_started = true;
  m_managers.clear();
  if (Scene* owner = scene()) {
    std::vector<SingletonHelper*> found;
    owner->ForEachObject([&](GameObject& object) {
      object.GetComponents(found);
      for (SingletonHelper* manager : found)
        if (manager->isActiveAndEnabled()) m_managers.push_back(manager);
    });
  }
  // Stable, so managers of equal rank keep the order in which the scene walk found them.
  std::stable_sort(m_managers.begin(), m_managers.end(), [](const SingletonHelper* a, const SingletonHelper* b) {
    return InitializationRank(*a) < InitializationRank(*b);
  });
  // Two passes, because an Initialize may reach other managers through their instance, as
  // GameplayManager's does when it starts the menu.
  for (SingletonHelper* manager : m_managers) manager->SetInstance();
  for (SingletonHelper* manager : m_managers) manager->Initialize();
}

void SingletonManager::Start() { StartUp(); }

void SingletonManager::OnApplicationPause(bool paused) {
  (void)paused;
  // The flag is ignored, so either value saves.
  GameData::Save();
}

void SingletonManager::OnApplicationQuit() { GameData::Save(); }

}  // namespace ovalon
