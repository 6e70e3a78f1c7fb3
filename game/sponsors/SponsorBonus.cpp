/*
 * Adds to a deal's cash while a run is played and removes its overlay panel.
 */
#include "game/sponsors/SponsorBonus.h"

#include "engine/core/GameObject.h"
#include "game/core/RunState.h"
#include "game/scoring/ScoreManager.h"

namespace ovalon {

void SponsorBonus::AddEarnings(int amount, bool useMultiplier) {
  if (!RunState::isPlaying()) return;
  // Goes through the virtual accessors, so a deal overriding them keeps its own tally.
  setEarnings(earnings() + (useMultiplier ? amount * ScoreManager::Multiplier() : amount));
  ScoreManager::SponsorBonus();
}

void SponsorBonus::DestroySpecialMenu() {
  if (!m_specialMenu) return;
  Destroy(m_specialMenu);
  m_specialMenu = nullptr;
}

}  // namespace ovalon
