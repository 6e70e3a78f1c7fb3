#pragma once
// The score of the run in progress: points that tick up with time, bonus points for laps, overtakes, dodges,
// hits, takedowns, pit stops, pickups and explosions, all scaled by the run multiplier, and the coins and
// crates collected. Laps and overtakes come from the cars' angles on the track every physics step. Each
// bonus shows a short-lived message in one of the message slots. At the end of a run the crates go to the
// save store.
//
// The bonuses are static calls (`ScoreManager::PitBonus()`); without a score manager they do nothing. Points
// and coins count only while a run is being played.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "game/core/Singleton.h"
#include "game/events/RunEvents.h"
#include "game/progression/CrateType.h"

namespace ovalon {

class CarBody;
class RacerController;
class Text;

class ScoreManager : public Singleton<ScoreManager>, public RunEventListener {
 public:
  // Points before the multiplier.
  static constexpr int PowerupScore = 250;
  static constexpr int TradingPaintScore = 10;
  static constexpr int TakedownScore = 250;
  static constexpr int SlamScore = 50;
  static constexpr int OvertakeScore = 5;
  static constexpr int DodgeScore = 10;
  static constexpr int PitScore = 150;
  static constexpr int CrateScore = 250;
  static constexpr int BombCarsScore = 10;
  static constexpr int LapScoreMultiplier = 10;
  // A run reaches full difficulty after this many seconds.
  static constexpr float kDifficultySeconds = 240.0f;
  // Message slots when the scene gives no widgets.
  static constexpr int kDefaultBonusSlots = 4;
  // A message stays fully visible for half a second, then fades out over the next half.
  static constexpr double kBonusMessageSeconds = 1.0;
  // The hit cooldown: the bonus follows the hit after 0.1 s, the next hit can score 0.5 s later.
  static constexpr float kHitBonusDelay = 0.1f;
  static constexpr float kHitCooldown = 0.5f;

  // ---- Run state ----
  float score = 0.0f;
  // Cash collected in the run (already multiplied).
  int coins = 0;
  // Crates picked up in the run, per crate type.
  std::array<int, kCrateTypeCount> crates{};
  // Seconds played in the run.
  float timer = 0.0f;
  int lap = 1;
  // Added to `lap` for display: a challenge's starting lap - 1.
  int lapOffset = 0;
  // The far side of the oval has been passed: the next start-line crossing completes a lap.
  bool incrementLap = false;
  // The angle whose crossing is awaited.
  float angleTarget = 0.0f;

  // The run multiplier: 1 outside the multiplier powerup, and without a score manager (setting it then does
  // nothing).
  static int Multiplier() { return instance ? instance->m_multiplier : 1; }
  static void SetMultiplier(int multiplier) {
    if (instance) instance->m_multiplier = multiplier;
  }
  // False while a hit bonus is cooling down (true without a score manager).
  static bool CanCollisionBonus() { return !instance || instance->m_canCollisionBonus; }

  // ---- Scene ----
  Text* ScoreText = nullptr;
  Text* CoinText = nullptr;
  // The message slots (the scene's widgets; without any, kDefaultBonusSlots slots without widgets).
  std::vector<Text*> BonusDisplays;
  // When each slot was last filled, game clock.
  std::vector<double> BonusStartTimes;
  Color normalColor = Color::white();
  Color multiplierColor{1.0f, 0.84f, 0.0f, 1.0f};
  // Played at a car the player overtakes or dodges.
  AudioClipPtr Whoosh;

  // ---- Derived ----
  // The score rounded to the nearest whole number (halves to even).
  int ScoreInt() const;
  float Difficulty() const { return timer / kDifficultySeconds; }
  static Color bonusTextColor();

  // The message a slot holds and whether it is on show (also without widgets).
  int bonusSlotCount() const { return static_cast<int>(m_slots.size()); }
  const std::string& bonusText(int slot) const { return m_slots[slot].text; }
  bool bonusVisible(int slot) const { return m_slots[slot].visible; }
  float bonusAlpha(int slot) const { return m_slots[slot].alpha; }

  // ---- Operations ----
  // Registers with the scene and subscribes to the run's events (ahead of the deals).
  void SetInstance() override;
  // Also hands the player's controller the run clock.
  void Initialize() override;
  // The player's contacts with racers and the takedowns score.
  void On(const PlayerHitRacer& e) override;
  void On(const RacerWrecked& e) override;
  // A fresh run's score (the game flow calls it at the start of a run and again at "Go!").
  void ResetScore();
  // amount x the multiplier points, shown as `bonusName` followed by " +" and the points.
  void SetBonus(int amount, std::string_view bonusName);
  // amount x the multiplier cash for the run, shown as `bonusName` followed by " +$" and the amount.
  void AddCoins(int amount, std::string_view bonusName);
  // Shows a message in the first slot that is free (filled more than a second ago), else in slot 0.
  void ActivateBonus(std::string_view message);
  // Adds the run's crates to the stored crate counts and clears them.
  void SaveCrates();

  // ---- The bonuses ----
  // "Quick Fix", "Heavy Hitter", "Fireworks", "Mini Me", "Double Trouble", "Freeze Touch", "Charging Up",
  // "Blasting Off" for the powerup types 0-7; any other value "Powerup".
  static void PowerupBonus(int powerupType);
  static std::string_view PowerupName(int powerupType);
  static void TakeDownBonus();
  static void OvertakeBonus();
  static void RightTurnDodgeBonus();
  static void BombCarsBonus(int exploded);
  static void PitBonus();
  // Also counts the crate (even outside a run).
  static void CrateBonus(CrateType crateType, std::string_view crateName);
  static void SponsorBonus();
  // Contacts with a racer (light / damaging): at most one is scored and reported per 0.6 s.
  static void TradePaintBonus(CarBody* other);
  static void SlamBonus(CarBody* other);
  static void LapBonus();

  // The multiplier the multiplier powerup moves to: double the current one, at most `max`.
  static int DoubledMultiplier(int max);

  // Where a challenge's starting lap comes from (null or unset: no challenge, lap offset 0).
  static void SetStartingLapProvider(std::function<int()> provider);

  // ---- Per physics step (every state; scoring and reports only count during a run) ----
  // The player's angle against every racer of the spawner, then the lap rule.
  // One racer's overtake, dodge or being overtaken, from the player's angle.
  void CheckOvertake(RacerController& racer, float playerTheta);
  // The lap rule for the player's angle.
  void CheckLap(float playerTheta);

  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Slot {
    std::string text;
    double startTime = -10.0;
    float alpha = 0.0f;
    bool visible = false;
  };
  void HitBonus(CarBody* other, bool slam);
  Routine HitCooldown(bool slam);
  void ShowSlot(int slot, bool visible);
  void UpdateCounters();
  void UpdateMessages();
  void PlayWhoosh(const RacerController& racer) const;

  std::vector<Slot> m_slots;
  int m_multiplier = 1;
  bool m_canCollisionBonus = true;
  RoutineHandle m_hitCooldown;
  // Counter texts as last shown (so that a counter is only rewritten when it changes).
  int m_shownScore = -1;
  int m_shownCoins = -1;
  std::string m_message;  // scratch for building a message
  static inline std::function<int()> s_startingLap;
};

}  // namespace ovalon
