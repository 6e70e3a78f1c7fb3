/*
 * Keeps the score, coins, laps and crates of a run and shows them with short bonus messages.
 * Bonuses, whether called directly or raised by run events, end in SetBonus, which applies the
 * multiplier, adds the points, fills a message slot and reports the result. FixedUpdate compares
 * track angles to find overtakes and laps, while Update adds points for time and refreshes the
 * texts. Initialize must come before ResetScore, because it creates the slots that the first lap
 * message is written to.
 */
#include "game/scoring/ScoreManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Text.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/cars/RacerController.h"
#include "game/cars/RacerSpawner.h"
#include "game/core/MathExtension.h"
#include "game/core/RunState.h"
#include "game/core/TrackManager.h"
#include "game/data/GameData.h"
#include "game/presentation/SoundManager.h"
#include "game/scoring/CounterText.h"

namespace ovalon {

namespace {

constexpr float kPi = Mathf::PI;
constexpr float kTwoPi = 2.0f * Mathf::PI;

// Null when the racer has no physics or no body, so handlers of the overtake events must accept a
// null body.
CarBody* BodyOf(const RacerController& racer) { return racer.m_carPhysics ? racer.m_carPhysics->m_carBody : nullptr; }

// A bonus name ending in a number ("Lap 3", "Exploded x4"), built on the stack.
class NameWithNumber {
 public:
  NameWithNumber(std::string_view prefix, int number) {
    // Twelve bytes are kept back for the number, enough for the longest int, "-2147483648", at 11
    // characters. A prefix longer than 36 characters is cut. No terminating zero is written, so
    // the text must be read through view().
    m_size = std::min(prefix.size(), sizeof m_text - 12);
    std::copy_n(prefix.data(), m_size, m_text);
    m_size = static_cast<size_t>(std::to_chars(m_text + m_size, m_text + sizeof m_text, number).ptr - m_text);
  }
  std::string_view view() const { return {m_text, m_size}; }

 private:
  char m_text[48];
  size_t m_size = 0;
};

float StartLineAngle() { return TrackManager::instance ? TrackManager::instance->startLineAngle : kPi / 2; }

}  // namespace

// ---- Derived ----

int ScoreManager::ScoreInt() const { return static_cast<int>(Mathf::Round(score)); }

Color ScoreManager::bonusTextColor() {
  if (!instance) return Color::white();
  return instance->m_multiplier > 1 ? instance->multiplierColor : instance->normalColor;
}

// Only returns the value and does not store it: a multiplier of 2 gives 4, or 3 when max is 3.
int ScoreManager::DoubledMultiplier(int max) { return std::min(max, Multiplier() * 2); }

void ScoreManager::SetStartingLapProvider(std::function<int()> provider) { s_startingLap = std::move(provider); }

// ---- Life cycle ----

void ScoreManager::SetInstance() {
  Singleton<ScoreManager>::SetInstance();
  RunEvents::Subscribe(this, RunEvents::Order::Early);
}

void ScoreManager::On(const PlayerHitRacer& e) { HitBonus(e.body, e.slam); }

void ScoreManager::On(const RacerWrecked&) { TakeDownBonus(); }

void ScoreManager::Initialize() {
  // The player receives a pointer to this object's timer, which is why OnDestroy has to take it
  // back before the memory goes away.
  if (PlayerController* player = PlayerController::instance) player->SetRunClock(&timer);
  // Without any displays the slots still exist, so messages are tracked even when nothing draws
  // them.
  const size_t slots = BonusDisplays.empty() ? static_cast<size_t>(kDefaultBonusSlots) : BonusDisplays.size();
  m_slots.assign(slots, Slot{});
  for (Slot& slot : m_slots) slot.text.reserve(64);
  BonusStartTimes.assign(slots, -10.0);
  m_message.reserve(64);
  if (ScoreText) ScoreText->text.reserve(32);
  if (CoinText) CoinText->text.reserve(32);
  for (int i = 0; i < bonusSlotCount(); ++i) ShowSlot(i, false);
  // No real count is -1, so the first UpdateCounters writes both texts even when they are zero.
  m_shownScore = m_shownCoins = -1;
}

void ScoreManager::OnDestroy() {
  StopRoutine(m_hitCooldown);
  RunEvents::Unsubscribe(this);
  if (PlayerController* player = PlayerController::instance) player->SetRunClock(nullptr);
}

void ScoreManager::ResetScore() {
  timer = score = 0.0f;
  coins = 0;
  crates.fill(0);
  lap = 1;
  // The offset only shifts the number shown: a starting lap of 5 gives 4, so lap 1 is announced as
  // "Lap 5" while its points still count from 1.
  lapOffset = s_startingLap ? s_startingLap() - 1 : 0;
  incrementLap = false;
  // The first target is the far side of the oval, half a turn from the line, so standing on the
  // start line does not complete a lap.
  angleTarget = StartLineAngle() + kPi;
  // A cooldown stopped halfway never reaches the line that raises this flag again, so the reset
  // has to raise it itself.
  m_canCollisionBonus = true;
  for (int i = 0; i < bonusSlotCount(); ++i) {
    m_slots[i].startTime = -10.0;
    BonusStartTimes[i] = -10.0;
    ShowSlot(i, false);
  }
  StopRoutine(m_hitCooldown);
  m_hitCooldown = {};
  // Comes last because it reads lap and lapOffset and writes a message, which the loop above would
  // otherwise wipe.
  LapBonus();
}

// ---- Points, coins, messages ----

void ScoreManager::SetBonus(int amount, std::string_view bonusName) {
  if (!RunState::isPlaying()) return;
  // From here on the amount includes the multiplier, so the score, the message and the event
  // agree: 50 points at x2 become 100 in all three.
  amount *= m_multiplier;
  score += static_cast<float>(amount);
  if (!bonusName.empty()) {
    m_message.assign(bonusName);
    if (amount > 0) {
      m_message += " +";
      CounterText::AppendGrouped(m_message, amount);
    }
    ActivateBonus(m_message);
  }
  // The name may point into a NameWithNumber on the caller's stack, so a handler that wants to
  // keep it must copy it.
  RunEvents::Report(BonusScored{bonusName, amount});
}

void ScoreManager::AddCoins(int amount, std::string_view bonusName) {
  if (!RunState::isPlaying()) return;
  amount *= m_multiplier;
  coins += amount;
  if (!bonusName.empty()) {
    m_message.assign(bonusName);
    if (amount > 0) {
      m_message += " +$";
      CounterText::AppendGrouped(m_message, amount);
    }
    ActivateBonus(m_message);
  }
  RunEvents::Report(CoinsCollected{amount});
}

// Takes the first slot whose message has run out. If all are still busy, slot 0 is overwritten, so
// a new message is never lost. The text is copied, which lets callers reuse m_message straight
// away.
void ScoreManager::ActivateBonus(std::string_view message) {
  if (m_slots.empty()) return;
  const double now = Time::timeAsDouble();
  int slot = 0;
  for (int i = 0; i < bonusSlotCount(); ++i)
    if (m_slots[i].startTime < now - kBonusMessageSeconds) {
      slot = i;
      break;
    }
  Slot& s = m_slots[slot];
  s.text.assign(message);
  s.startTime = now;
  BonusStartTimes[slot] = now;
  s.alpha = 1.0f;
  if (Text* display = slot < static_cast<int>(BonusDisplays.size()) ? BonusDisplays[slot] : nullptr) {
    display->text.assign(s.text);
    Color c = bonusTextColor();
    c.a = 1.0f;
    display->color = c;
  }
  ShowSlot(slot, true);
}

void ScoreManager::ShowSlot(int slot, bool visible) {
  m_slots[slot].visible = visible;
  if (!visible) m_slots[slot].alpha = 0.0f;
  // A slot may have no display or a null one; SetActive is called only on a real change.
  if (Text* display = slot < static_cast<int>(BonusDisplays.size()) ? BonusDisplays[slot] : nullptr)
    if (display->gameObject()->activeSelf() != visible) display->gameObject()->SetActive(visible);
}

void ScoreManager::SaveCrates() {
  for (CrateType type : kCrateTypes) {
    int& count = crates[CrateIndex(type)];
    if (count == 0) continue;
    const std::string key = CrateKey(type);
    GameData::AddInt(key, count);
    // Zeroed once stored, so a second save in the same run adds nothing twice.
    count = 0;
  }
}

// ---- The bonuses ----

std::string_view ScoreManager::PowerupName(int powerupType) {
  switch (powerupType) {
    case 0: return "Quick Fix";
    case 1: return "Heavy Hitter";
    case 2: return "Fireworks";
    case 3: return "Mini Me";
    case 4: return "Double Trouble";
    case 5: return "Freeze Touch";
    case 6: return "Charging Up";
    case 7: return "Blasting Off";
    default: return "Powerup";
  }
}

void ScoreManager::PowerupBonus(int powerupType) {
  if (instance) instance->SetBonus(PowerupScore, PowerupName(powerupType));
}

void ScoreManager::TakeDownBonus() {
  if (instance) instance->SetBonus(TakedownScore, "Takedown");
}

void ScoreManager::OvertakeBonus() {
  if (instance) instance->SetBonus(OvertakeScore, "Overtake");
}

void ScoreManager::RightTurnDodgeBonus() {
  if (instance) instance->SetBonus(DodgeScore, "Dodge");
}

void ScoreManager::BombCarsBonus(int exploded) {
  if (!instance) return;
  NameWithNumber name("Exploded x", exploded);
  // Each car counts: 4 exploded cars give four times BombCarsScore, before the multiplier.
  instance->SetBonus(BombCarsScore * exploded, name.view());
}

void ScoreManager::PitBonus() {
  if (instance) instance->SetBonus(PitScore, "Pit Stop");
}

void ScoreManager::CrateBonus(CrateType crateType, std::string_view crateName) {
  // The pickup itself (with the crate's name) is the crate's event.
  (void)crateName;
  if (!instance) return;
  // Counted apart from the points, so the multiplier does not touch the number of crates.
  instance->crates[CrateIndex(crateType)] += 1;
  instance->SetBonus(CrateScore, "Crate");
}

void ScoreManager::SponsorBonus() {
  // With an amount of zero the message appears without a "+" figure, and the event is still
  // reported.
  if (instance) instance->SetBonus(0, "Sponsor Bonus");
}

void ScoreManager::TradePaintBonus(CarBody* other) {
  if (instance) instance->HitBonus(other, false);
}

void ScoreManager::SlamBonus(CarBody* other) {
  if (instance) instance->HitBonus(other, true);
}

// The hit is reported at once, but its points come later from HitCooldown. Further hits are
// dropped, without event or points, until the flag is raised again.
void ScoreManager::HitBonus(CarBody* other, bool slam) {
  if (!m_canCollisionBonus) return;
  RunEvents::Report(CarHit{other, slam});
  m_hitCooldown = StartRoutine(HitCooldown(slam));
}

Routine ScoreManager::HitCooldown(bool slam) {
  m_canCollisionBonus = false;
  co_await WaitForSeconds(kHitBonusDelay);
  // SetBonus checks the run state at this moment, so a hit whose run ended during the delay earns
  // nothing.
  if (slam) SetBonus(SlamScore, "Slam");
  else SetBonus(TradingPaintScore, "Trading Paint");
  co_await WaitForSeconds(kHitCooldown);
  m_canCollisionBonus = true;
  m_hitCooldown = {};
}

void ScoreManager::LapBonus() {
  ScoreManager* self = instance;
  if (!self) return;
  const int displayLap = self->lap + self->lapOffset;
  NameWithNumber name("Lap ", displayLap);
  // Lap 1 is only announced; later laps pay more each time, lap 3 giving three times
  // LapScoreMultiplier.
  self->SetBonus(self->lap == 1 ? 0 : self->lap * LapScoreMultiplier, name.view());
  RunEvents::Report(LapCompleted{self->lap, displayLap});
}

// ---- Laps and overtakes ----

void ScoreManager::CheckOvertake(RacerController& racer, float playerTheta) {
  const TrackManager* track = TrackManager::instance;
  if (!track || !racer.m_transform) return;
  // How far the player is ahead of the racer, wrapped to one turn. With the racer at 1.0, a player
  // at 1.2 gives 0.2, just passed; a player at 0.8 gives about 6.08, just behind. Between a
  // quarter and three quarters of a turn the flag keeps its value, so cars on opposite sides of
  // the oval do not trigger anything.
  const float d = MathExtension::mod(playerTheta - racer.trackTheta(*track), kTwoPi);
  // Before "Go!" (and during a resume's countdown) the flags follow the field, but nothing is scored: the
  // player is not driving yet.
  const bool scored = RunState::isRunStarted();
  if (racer.aheadOfPlayer && d < kPi / 2) {
    // The player has passed it.
    racer.aheadOfPlayer = false;
    if (scored && !RunState::isRightTurn()) {
      OvertakeBonus();
      PlayWhoosh(racer);
      RunEvents::Report(Overtook{BodyOf(racer)});
    }
  } else if (!racer.aheadOfPlayer && d > 1.5f * kPi) {
    // It has got ahead: in Mirrex it came the other way and the player dodged it.
    racer.aheadOfPlayer = true;
    // The flag is already updated here, so a change of order before the start is not paid for
    // later.
    if (!scored) return;
    if (RunState::isRightTurn()) {
      RightTurnDodgeBonus();
      PlayWhoosh(racer);
    } else {
      RunEvents::Report(OvertakenBy{BodyOf(racer)});
    }
  }
}

void ScoreManager::CheckLap(float playerTheta) {
  // Only a run being played counts laps: a wrecked car rolling on under the run-ended screen (or the menu's
  // parked car) completes none.
  if (!RunState::isPlaying()) return;
  // In a right-turn run the angle falls as the car advances; the sign turns that into forward
  // progress.
  const float s = RunState::isRightTurn() ? -1.0f : 1.0f;
  // True only within the quarter turn past the target, so a car need not land on the exact angle
  // in a physics step.
  if (MathExtension::mod(s * (playerTheta - angleTarget), kTwoPi) >= kPi / 2) return;
  // A lap takes two targets in turn, first the far side, then the line. With the line at 1.57,
  // passing 4.71 arms incrementLap and passing 1.57 then counts the lap. Rolling back and forth
  // over the line alone counts nothing.
  if (incrementLap) {
    incrementLap = false;
    angleTarget = StartLineAngle() + kPi;
    lap += 1;
    LapBonus();
  } else {
    angleTarget = StartLineAngle();
    incrementLap = true;
  }
}

void ScoreManager::PlayWhoosh(const RacerController& racer) const {
  // Only where the player can hear it: behind the menus the player's car is put away.
  if (!Whoosh || !SoundManager::instance || !TrackManager::playerActive()) return;
  SoundManager::instance->PlayClipAtPoint(Whoosh, racer.m_transform->position());
}

void ScoreManager::FixedUpdate() {
  TrackManager* track = TrackManager::instance;
  if (!track) return;
  // Read once, so every racer and the lap check are measured against the same player position.
  const float p = track->GetPlayerTheta();
  if (const RacerSpawner* spawner = RacerSpawner::current)
    for (int i = 0; i < spawner->racersOnTrack(); ++i)
      if (RacerController* racer = spawner->racer(i)) CheckOvertake(*racer, p);
  CheckLap(p);
}

// ---- Per frame ----

void ScoreManager::Update() {
  if (!RunState::isPlaying()) return;
  const float dt = Time::deltaTime();
  // Four points per second for each step of the multiplier: 3 seconds at x2 add 24. The fraction
  // stays in score and is rounded only for display.
  score += dt * 4.0f * static_cast<float>(m_multiplier);
  timer += dt;
  UpdateCounters();
  UpdateMessages();
}

void ScoreManager::UpdateCounters() {
  const Color color = bonusTextColor();
  if (ScoreText) {
    const int shown = ScoreInt();
    if (shown != m_shownScore) {
      CounterText::Set(ScoreText->text, "", shown);
      m_shownScore = shown;
    }
    // Set every frame, unlike the text, because the multiplier can change the colour while the
    // number stays the same.
    ScoreText->color = color;
  }
  if (CoinText) {
    if (coins != m_shownCoins) {
      CounterText::Set(CoinText->text, "", coins);
      m_shownCoins = coins;
    }
    CoinText->color = color;
  }
}

void ScoreManager::UpdateMessages() {
  const double now = Time::timeAsDouble();
  for (int i = 0; i < bonusSlotCount(); ++i) {
    Slot& slot = m_slots[i];
    if (!slot.visible) continue;
    const float age = Mathf::Clamp01(static_cast<float>(now - slot.startTime));
    // Opaque for the first half second, then fading to zero at one second: an age of 0.75 gives
    // 0.5.
    slot.alpha = std::min(1.0f, 2.0f - 2.0f * age);
    if (Text* display = i < static_cast<int>(BonusDisplays.size()) ? BonusDisplays[i] : nullptr)
      display->color.a = slot.alpha;
    if (age >= 1.0f) ShowSlot(i, false);
  }
}

}  // namespace ovalon
