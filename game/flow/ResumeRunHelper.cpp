/*
 * Sells the continuation of an ended run: a paid request passes the cash check and fires
 * resumeEvent, whose listeners withdraw the offer and restart the run, while Update keeps the
 * price label and panel in step.
 */
#include "game/flow/ResumeRunHelper.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/data/GameData.h"
#include "game/data/RemoteHandler.h"
#include "game/flow/GameplayManager.h"
#include "game/scoring/CounterText.h"

namespace ovalon {

int ResumeRunHelper::price() { return RemoteHandler::RestartPrice; }

void ResumeRunHelper::Initialize() {
  m_priceText.reserve(24);
  // Listeners wired beforehand replace this default pair, and a repeated call does not add it
  // twice.
  if (resumeEvent.listenerCount() == 0) {
    resumeEvent.AddListener([this] {
      SetCanResume();
      if (GameplayManager::instance) GameplayManager::instance->ResumeRun();
    });
  }
}

void ResumeRunHelper::ResumeWithCoins() {
  if (!canResume) return;
  // The resume takes the ended run's payout back, so the cash must cover it on top of the price.
  const int payout = GameplayManager::instance ? GameplayManager::instance->temporaryEarnings() : 0;
  // With a price of 100 and a payout of 250 the player needs 350: 100 is paid here, and ResumeRun
  // removes the other 250.
  if (!GameData::CanBuy(price() + payout)) return;
  if (GameData::MakePurchase(price())) Resume();
}

void ResumeRunHelper::Resume() {
  if (canResume) resumeEvent.Invoke();
}

void ResumeRunHelper::Update() {
  if (resumeWithCoinsCost && price() != m_shownPrice) {
    m_shownPrice = price();
    CounterText::Set(m_priceText, "", m_shownPrice);
    resumeWithCoinsCost->text.assign(m_priceText);
  }
  const bool offer = !inTutorial && canResume;
  if (resumeMenu && resumeMenu->activeSelf() != offer) resumeMenu->SetActive(offer);
}

}  // namespace ovalon
