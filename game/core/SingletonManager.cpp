/*
 * Guards start-up with a flag, so a second call returns at once, and saves the game data on each
 * pause change and on quitting.
 */
#include "game/core/SingletonManager.h"

#include "game/core/SingletonHelper.h"
#include "game/data/GameData.h"

namespace ovalon {

int SingletonManager::InitializationRank(const SingletonHelper&) { return 1; }

void SingletonManager::StartUp() {
  if (m_started) return;
  m_started = true;
}

void SingletonManager::Awake() { StartUp(); }
void SingletonManager::OnApplicationPause(bool) { GameData::Save(); }
void SingletonManager::OnApplicationQuit() { GameData::Save(); }

}  // namespace ovalon
