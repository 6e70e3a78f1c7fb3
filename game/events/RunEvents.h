#pragma once
// The run's one event hub. Car, health, score, pickup and flow code report what happens in a run, once, as
// a typed event that carries its own data; listeners subscribe and hear every event in the order it was
// reported: the sponsor hub (which passes events on to the active deal and counts the lifetime
// statistics), the simulator's JSON log, and whatever else wants to follow a run.
//
//   RunEvents::Report(LapCompleted{lap, displayLap});
//
//   class MyListener : public RunEventListener {
//     void On(const LapCompleted& e) override { ... }
//   };
//   RunEvents::Subscribe(&listener);            // heard from the next report on
//
// Reporting allocates nothing: the listeners sit in a fixed table, and with none subscribed a report
// returns at once. A listener may subscribe or unsubscribe (itself or another) inside a callback: one that
// leaves is not called again, not even for the event being reported; one that joins hears the next event.
// Strings and objects in an event are borrowed for the duration of the call.
#include <string_view>

#include "game/core/GameMode.h"

namespace ovalon {

class CarBody;
class Collision;
class RacerController;

// ---- The game flow ----
struct StateChanged { GameState from, to; };
// "3", "2", "1", "Go!" of a run's start or of a resume.
struct CountdownShown { std::string_view text; };
// The run is over (the player's car was wrecked): reported before the payout, also when no run is played.
struct RunEnded {};
struct RunPaidOut { int coins, sponsor, cashBefore, cashAfter; };
// The ended run is taken up again (its payout taken back); its countdown follows.
struct RunResumed {};

// ---- The player's car ----
// cause: "health", "fell", "slow", "wrong_way", "airborne" or "challenge".
struct PlayerWrecked { std::string_view cause; };
struct PlayerCollisionEntered { const Collision& collision; };
struct PlayerCollisionExited { const Collision& collision; };
// The player's car touched one of the spawner's racers: a slam when the contact does damage, else trading
// paint (whether it scores is the score's to decide).
struct PlayerHitRacer { CarBody* body; bool slam; };
// One physics step of the player's driving, after it: oil on the tyres, all wheels on the ground, speed m/s.
struct PlayerStepped { bool oily; bool grounded; float speed; };

// ---- Score ----
// Points scored under the multiplier (already multiplied), with the message's name ("" for none).
struct BonusScored { std::string_view name; int points; };
// Coins of the run (already multiplied).
struct CoinsCollected { int amount; };
// lap 1 is announced at a run's start; every later one is a completed lap.
struct LapCompleted { int lap, displayLap; };
struct Overtook { CarBody* body; };
struct OvertakenBy { CarBody* body; };
// A scored hit on a racer: a slam, or trading paint.
struct CarHit { CarBody* body; bool slam; };

// ---- Racers ----
// A racer taken down by the player (playerMetal: the player's car was metal then).
struct RacerWrecked { CarBody* body; bool playerMetal; };
struct RacerFrozen { RacerController* racer; CarBody* body; };

// ---- Pickups ----
// A powerup box was opened (a mystery box already turned into its powerup).
struct PowerupBoxOpened { int powerupType; };
// The powerup reached the player's slots (taken or not: all five may be held by others).
struct PowerupCollected { int powerupType; };
struct CrateCollected { int crateType; std::string_view name; };
struct PitStopMade {};

class RunEventListener {
 public:
  // Leaves the hub if still subscribed.
  virtual ~RunEventListener();

  virtual void On(const StateChanged&) {}
  virtual void On(const CountdownShown&) {}
  virtual void On(const RunEnded&) {}
  virtual void On(const RunPaidOut&) {}
  virtual void On(const RunResumed&) {}
  virtual void On(const PlayerWrecked&) {}
  virtual void On(const PlayerCollisionEntered&) {}
  virtual void On(const PlayerCollisionExited&) {}
  virtual void On(const PlayerHitRacer&) {}
  virtual void On(const PlayerStepped&) {}
  virtual void On(const BonusScored&) {}
  virtual void On(const CoinsCollected&) {}
  virtual void On(const LapCompleted&) {}
  virtual void On(const Overtook&) {}
  virtual void On(const OvertakenBy&) {}
  virtual void On(const CarHit&) {}
  virtual void On(const RacerWrecked&) {}
  virtual void On(const RacerFrozen&) {}
  virtual void On(const PowerupBoxOpened&) {}
  virtual void On(const PowerupCollected&) {}
  virtual void On(const CrateCollected&) {}
  virtual void On(const PitStopMade&) {}
};

class RunEvents {
 public:
  static constexpr int kMaxListeners = 32;
  // Who hears an event first: observers (a log, so that it writes events in the order they were reported
  // even when a listener reports another one in its callback), then the early listeners (the score, whose
  // bonuses come before the deals that pay for the same feat), then everyone else, each tier in the order
  // of subscription.
  enum class Order { Observer = 0, Early = 1, Normal = 2 };

  // False (and a log line) when the table is full; subscribing twice changes nothing.
  static bool Subscribe(RunEventListener* listener, Order order = Order::Normal);
  static void Unsubscribe(RunEventListener* listener);
  static bool IsSubscribed(const RunEventListener* listener);
  static int listenerCount();

  template <class Event>
  static void Report(const Event& event) {
    if (s_count == 0) return;
    Begin();
    const int n = s_count;
    for (int i = 0; i < n; ++i)
      if (RunEventListener* l = s_listeners[i].listener) l->On(event);
    End();
  }

 private:
  struct Slot {
    RunEventListener* listener;
    Order order;
  };
  static void Begin() { ++s_depth; }
  static void End();
  static void Compact();

  static inline Slot s_listeners[kMaxListeners] = {};
  static inline int s_count = 0;
  static inline Slot s_joining[kMaxListeners] = {};
  static inline int s_joiningCount = 0;
  static inline int s_depth = 0;
  static inline bool s_holes = false;
};

}  // namespace ovalon
