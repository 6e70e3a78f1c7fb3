/*
 * Adds up unscaled time while the run is ended and opens the menu after returnDelay; leaving that
 * state restarts the count.
 */
#include "game/scenes/WreckReturn.h"

#include "engine/core/Time.h"
#include "game/core/GameplayManager.h"

namespace ovalon {

void WreckReturn::Update() {
  if (!GameplayManager::isEnded()) {
    m_waited = 0;
    return;
  }
  m_waited += Time::unscaledDeltaTime();
  if (m_waited >= returnDelay && GameplayManager::instance) {
    m_waited = 0;
    GameplayManager::instance->StartMenuAnimations();
  }
}

}  // namespace ovalon
