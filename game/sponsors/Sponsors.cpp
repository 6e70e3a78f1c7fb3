/*
 * Fans the run's events out to one sponsor deal and to the lifetime statistics, with inRun as the
 * gate for all but the player's collisions. ActivateBonuses opens the gate and fetches the deal,
 * ResumeRun only reopens it, and OnRunEnded closes it. The static hooks reach the hub through
 * instance, and Update lets the deal act before showing its earnings.
 */
#include "game/sponsors/Sponsors.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/customization/CarBody.h"
#include "game/data/NumberFormat.h"
#include "game/data/Statistics.h"
#include "game/scoring/CounterText.h"
#include "game/scoring/ScoreManager.h"
#include "game/sponsors/SponsorBonus.h"

namespace ovalon {

// ---- Reading ----

int Sponsors::earnings() { return instance && instance->bonus ? instance->bonus->earnings() : 0; }

bool Sponsors::bonusValid() { return instance && instance->bonus && instance->inRun; }

// One null test on the result covers no hub, no deal and no live run.
SponsorBonus* Sponsors::LiveDeal() { return bonusValid() ? instance->bonus : nullptr; }

// ---- Life cycle ----

void Sponsors::SetInstance() {
  Singleton<Sponsors>::SetInstance();
  RunEvents::Subscribe(this);
  ObjectiveSource::current.Set(this, scene());
}

void Sponsors::OnDestroy() {
  RunEvents::Unsubscribe(this);
  ObjectiveSource::current.Clear(this);
}

void Sponsors::Initialize() {
  m_earningsText.reserve(32);
  if (sponsorDisplay) sponsorDisplay->SetActive(bonus != nullptr);
}

void Sponsors::ActivateBonuses() {
  inRun = true;
  ActivateMenu();
}

void Sponsors::ActivateMenu() {
  if (bonus) {
    // The source may hand back this same object, so its old panel goes before the deal is fetched
    // and reset.
    bonus->DestroySpecialMenu();
    bonus = nullptr;
  }
  SponsorBonus* deal = m_dealSource ? m_dealSource() : nullptr;
  if (deal) {
    if (sponsorDisplay) sponsorDisplay->SetActive(true);
    bonus = deal;
    bonus->Reset();
  } else if (sponsorDisplay) {
    sponsorDisplay->SetActive(false);
  }
  // Makes the next ShowEarnings write the text even when the new number equals the one last shown.
  m_earningsShown = false;
}

void Sponsors::ResumeRun() {
  inRun = true;
  m_earningsShown = false;
}

// ---- Objectives ----

bool Sponsors::IsObjective(const CarBody* carBody) {
  SponsorBonus* deal = LiveDeal();
  return deal && deal->IsObjective(carBody);
}

bool Sponsors::IsObjective(int powerupType) {
  SponsorBonus* deal = LiveDeal();
  return deal && deal->IsObjective(powerupType);
}

bool Sponsors::IsObjective(const GameObject* object) {
  SponsorBonus* deal = LiveDeal();
  return deal && deal->IsObjective(object);
}

// ---- Run events ----

void Sponsors::OnCarWrecked(CarBody* carBody) {
  if (SponsorBonus* deal = LiveDeal()) deal->OnCarWrecked(carBody);
  // Tested apart from the deal, so takedowns count without a sponsor too. One metal takedown of a
  // shrunken car raises all three counters.
  if (!instance || !instance->inRun) return;
  Statistics::CarsWrecked += 1;
  if (carBody && carBody->isShrunken) Statistics::ShrunkCarsWrecked += 1;
  if (instance->m_takedownByMetal) Statistics::MetalCarsWrecked += 1;
}

void Sponsors::On(const RacerWrecked& e) {
  // The static hook takes only the car, so the metal flag travels in a member. It is cleared
  // afterwards so that a direct OnCarWrecked call does not count as metal.
  m_takedownByMetal = e.playerMetal;
  OnCarWrecked(e.body);
  m_takedownByMetal = false;
}

void Sponsors::OnCarFreeze(RacerController* racer, CarBody* carBody) {
  if (SponsorBonus* deal = LiveDeal()) deal->OnCarFreeze(racer, carBody);
  if (instance && instance->inRun) Statistics::CarsFrozen += 1;
}

void Sponsors::OnOvertake(CarBody* carBody) {
  if (SponsorBonus* deal = LiveDeal()) deal->OnOvertake(carBody);
  if (instance && instance->inRun) Statistics::Overtakes += 1;
}

void Sponsors::OnOvertaken(CarBody* carBody) {
  if (SponsorBonus* deal = LiveDeal()) deal->OnOvertaken(carBody);
}

void Sponsors::OnCollectCoin(int amount) {
  if (SponsorBonus* deal = LiveDeal()) deal->OnCollectCoin(amount);
  // Goes up by one per event, whatever the amount: an event with amount 4 gives the deal 4 and the
  // statistic 1.
  if (instance && instance->inRun) Statistics::CoinsCollected += 1;
}

void Sponsors::OnCarHit(CarBody* carBody, bool slam) {
  if (SponsorBonus* deal = LiveDeal()) deal->OnCarHit(carBody, slam);
}

void Sponsors::OnLapComplete(int lap, int displayLap) {
  if (SponsorBonus* deal = LiveDeal()) deal->OnLapComplete(lap, displayLap);
  // The lap-1 announcement at a run's start is not a completed lap.
  if (instance && instance->inRun && lap > 1) Statistics::LapsCompleted += 1;
}

void Sponsors::OnCollectPowerup(int powerupType) {
  if (SponsorBonus* deal = LiveDeal()) deal->OnCollectPowerup(powerupType);
}

void Sponsors::OnPit() {
  if (SponsorBonus* deal = LiveDeal()) deal->OnPit();
  if (instance && instance->inRun) Statistics::PitStops += 1;
}

void Sponsors::OnCrate() {
  if (SponsorBonus* deal = LiveDeal()) deal->OnCrate();
  if (instance && instance->inRun) Statistics::CratesCollected += 1;
}

void Sponsors::OnPlayerCollisionEnter(const Collision& collision) {
  if (instance && instance->bonus) instance->bonus->OnPlayerCollisionEnter(collision);
}

void Sponsors::OnPlayerCollisionExit(const Collision& collision) {
  if (instance && instance->bonus) instance->bonus->OnPlayerCollisionExit(collision);
}

void Sponsors::OnRunEnded() {
  Sponsors* self = instance;
  if (!self) return;
  // Fetched while inRun is still true, since LiveDeal gives null afterwards. The deal's hook runs
  // before the total is logged, so earnings it adds there are included.
  if (SponsorBonus* deal = LiveDeal()) {
    deal->OnRunEnded();
    self->inRun = false;
    Log::Info("Coins earned: " + NumberFormat::N(static_cast<int64_t>(deal->earnings())));
  }
  // Without a deal the run is over all the same: nothing counts until the next "Go!".
  self->inRun = false;
}

// ---- Per frame and per physics step ----

void Sponsors::Update() {
  if (!bonus || !inRun) return;
  bonus->OnUpdate();
  ShowEarnings();
}

void Sponsors::ShowEarnings() {
  if (!sponsorText || !bonus) return;
  const int shown = bonus->displayEarnings();
  // The flag is needed because m_shownEarnings starts at 0: without it, a first deal standing at 0
  // would not get its text written.
  if (!m_earningsShown || shown != m_shownEarnings) {
    CounterText::Set(m_earningsText, "   ", shown);
    sponsorText->text.assign(m_earningsText);
    m_shownEarnings = shown;
    m_earningsShown = true;
  }
  // Outside the check, so the colour is refreshed even while the number stays; 0 gets the bonus
  // colour, -1 red.
  sponsorText->color = shown < 0 ? Color::red() : ScoreManager::bonusTextColor();
}

void Sponsors::FixedUpdate() {
  if (bonus && inRun) bonus->OnFixedUpdate();
  if (!inRun) return;
  Statistics::TimeRaced += Time::fixedDeltaTime();
}

void Sponsors::On(const PlayerStepped& e) {
  if (!inRun) return;
  const double step = Time::fixedDeltaTime();
  // The oil and air tests are independent: an oily step off the ground adds to both times. A step
  // of 0.02 at speed 50 adds 1 to the distance.
  if (e.oily) Statistics::OilTime += step;
  if (!e.grounded) Statistics::AirTime += step;
  Statistics::DistanceDriven += step * e.speed;
}

}  // namespace ovalon
