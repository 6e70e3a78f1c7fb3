#pragma once
// A sponsor deal: a small object that listens to what happens in a run and earns cash for its own kind of
// feat. Every hook does nothing by default; a deal overrides the ones it pays for. What it earned in the run
// is paid out with the run's coins when the run ends.
#include <cstdint>

namespace ovalon {

class CarBody;
class Collision;
class GameObject;
class RacerController;

class SponsorBonus {
 public:
  virtual ~SponsorBonus() = default;

  // Cash earned in this run.
  virtual int earnings() const { return m_earnings; }
  virtual void setEarnings(int value) { m_earnings = value; }
  // What the in-run display shows (the earnings unless a deal says otherwise).
  virtual int displayEarnings() const { return earnings(); }
  // Only while a run is being played: earnings += amount (x the run multiplier when useMultiplier), then the
  // "Sponsor Bonus" announcement.
  virtual void AddEarnings(int amount, bool useMultiplier = true);
  // A fresh run: earnings 0.
  virtual void Reset() { m_earnings = 0; }

  // The deal's panel in the run overlay (kept, not owned).
  virtual void SetSpecialMenu(GameObject* menu) { m_specialMenu = menu; }
  virtual void UpdateSpecialMenu() {}
  // Every frame of a live deal.
  virtual void OnUpdate() { UpdateSpecialMenu(); }
  GameObject* specialMenu() const { return m_specialMenu; }
  // Destroys the panel, if there is one.
  void DestroySpecialMenu();

  // Whether the deal wants a marker on a car, a powerup box or a pickup.
  virtual bool IsObjective(const CarBody* carBody) const { (void)carBody; return false; }
  virtual bool IsObjective(int powerupType) const { (void)powerupType; return false; }
  virtual bool IsObjective(const GameObject* object) const { (void)object; return false; }

  // ---- Run events ----
  virtual void OnCarWrecked(CarBody* carBody) { (void)carBody; }
  virtual void OnLapComplete(int lap, int displayLap) { (void)lap; (void)displayLap; }
  virtual void OnCarHit(CarBody* carBody, bool slam) { (void)carBody; (void)slam; }
  virtual void OnCollectPowerup(int powerupType) { (void)powerupType; }
  virtual void OnFixedUpdate() {}
  virtual void OnOvertake(CarBody* carBody) { (void)carBody; }
  virtual void OnOvertaken(CarBody* carBody) { (void)carBody; }
  // The amount is already multiplied.
  virtual void OnCollectCoin(int amount) { (void)amount; }
  virtual void OnPlayerCollisionEnter(const Collision& collision) { (void)collision; }
  virtual void OnPlayerCollisionExit(const Collision& collision) { (void)collision; }
  virtual void OnCarFreeze(RacerController* racer, CarBody* carBody) { (void)racer; (void)carBody; }
  virtual void OnPit() {}
  virtual void OnCrate() {}
  virtual void OnRunEnded() {}

 private:
  int m_earnings = 0;
  GameObject* m_specialMenu = nullptr;
};

}  // namespace ovalon
