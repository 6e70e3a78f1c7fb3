#pragma once
// The sponsor hub: it listens to the run's event hub (car, health, score and pickup code report there) and
// passes each event on to the active sponsor deal and counts the lifetime statistics. The deal is live
// (`inRun`) from a run's "Go!" (and a resume's) until the run ends: outside that nothing reaches the deal,
// except the player's collisions, and no statistic counts. The hub also shows the deal's earnings in the
// run overlay.
//
// The hooks are also static calls (`Sponsors::OnPit()`), which the hub's events reach; without a sponsor hub
// they do nothing. It also answers, for the AI cars, whether the deal wants a marker over a car.
#include <functional>
#include <string>

#include "game/cars/ObjectiveSource.h"
#include "game/core/Singleton.h"
#include "game/events/RunEvents.h"

namespace ovalon {

class CarBody;
class Collision;
class GameObject;
class RacerController;
class SponsorBonus;
class Text;
class Transform;

class Sponsors : public Singleton<Sponsors>, public RunEventListener, public ObjectiveSource {
 public:
  // Gives the deal of the player car's primary sponsor, or null when the car has none. The deal object
  // belongs to its sponsor's profile and is reused for every run with that sponsor.
  using DealSource = std::function<SponsorBonus*()>;

  // ---- Scene ----
  // The in-run sponsor display, shown only with a sponsor.
  GameObject* sponsorDisplay = nullptr;
  // The deal's earnings in the run.
  Text* sponsorText = nullptr;
  // Parent of the deal's panel.
  Transform* specialMenuHolder = nullptr;

  // ---- State ----
  // The active deal, or null.
  SponsorBonus* bonus = nullptr;
  // The deal is live.
  bool inRun = false;

  // Where the deal comes from (the livery's primary sponsor); unset: no deal.
  void SetDealSource(DealSource source) { m_dealSource = std::move(source); }

  // The deal's earnings in this run, 0 without a deal.
  static int earnings();
  // A deal exists and is live.
  static bool bonusValid();

  // Registers with the scene: subscribes to the run's events and answers for the AI cars' markers.
  void SetInstance() override;
  void OnDestroy() override;
  void Initialize() override;
  // The deal goes live and is (re)built from the car's livery (the game flow at "Go!").
  void ActivateBonuses();
  // (Re)builds the active deal from the car's livery and resets it.
  void ActivateMenu();
  // A resumed run: the deal goes live again, keeping its earnings.
  void ResumeRun();

  // The deal's answer while it is live, else false.
  static bool IsObjective(const CarBody* carBody);
  static bool IsObjective(int powerupType);
  static bool IsObjective(const GameObject* object);

  // ---- Run events ----
  // A racer's takedown.
  static void OnCarWrecked(CarBody* carBody);
  static void OnCarFreeze(RacerController* racer, CarBody* carBody);
  static void OnOvertake(CarBody* carBody);
  static void OnOvertaken(CarBody* carBody);
  // The amount is already multiplied.
  static void OnCollectCoin(int amount);
  static void OnCarHit(CarBody* carBody, bool slam);
  static void OnLapComplete(int lap, int displayLap);
  static void OnCollectPowerup(int powerupType);
  static void OnPit();
  static void OnCrate();
  // Reach the deal also outside a run.
  static void OnPlayerCollisionEnter(const Collision& collision);
  static void OnPlayerCollisionExit(const Collision& collision);
  // The game flow at a wreck: the deal settles and goes idle.
  static void OnRunEnded();

  // ---- The run's events, passed to the hooks above ----
  void On(const RacerWrecked& e) override;
  void On(const RacerFrozen& e) override { OnCarFreeze(e.racer, e.body); }
  void On(const Overtook& e) override { OnOvertake(e.body); }
  void On(const OvertakenBy& e) override { OnOvertaken(e.body); }
  void On(const CoinsCollected& e) override { OnCollectCoin(e.amount); }
  void On(const CarHit& e) override { OnCarHit(e.body, e.slam); }
  void On(const LapCompleted& e) override { OnLapComplete(e.lap, e.displayLap); }
  void On(const PowerupCollected& e) override { OnCollectPowerup(e.powerupType); }
  void On(const PitStopMade&) override { OnPit(); }
  void On(const CrateCollected&) override { OnCrate(); }
  void On(const PlayerCollisionEntered& e) override { OnPlayerCollisionEnter(e.collision); }
  void On(const PlayerCollisionExited& e) override { OnPlayerCollisionExit(e.collision); }
  void On(const RunEnded&) override { OnRunEnded(); }
  // The player's oil, air and distance statistics.
  void On(const PlayerStepped& e) override;

  bool IsObjectiveCar(const CarBody* carBody) const override { return IsObjective(carBody); }

  void Update() override;
  void FixedUpdate() override;

 private:
  static SponsorBonus* LiveDeal();
  void ShowEarnings();

  DealSource m_dealSource;
  int m_shownEarnings = 0;
  bool m_earningsShown = false;
  std::string m_earningsText;
  // The takedown being passed on was made by a metal car (the hub's event says so).
  bool m_takedownByMetal = false;
};

}  // namespace ovalon
