#pragma once
// The run's event hub for logs: the game reports what happens in a run (state changes, countdown texts,
// laps, bonuses, coins, powerups, wrecks, payouts, resumes) and whoever attached a sink hears it. The
// headless simulator attaches a sink that writes one JSON line per event; in the shipped game no sink is
// attached and every report returns at once, allocating nothing.
//
// Each event carries the game clock (scaled seconds; the physics clock inside a fixed step) and the frame
// number, read from the engine's Time when the event is reported.
//
//   RunEvents::State("MainMenu", "Playing");     {"type":"state","from":"MainMenu","to":"Playing"}
//   RunEvents::Countdown("3");                    {"type":"countdown","text":"3"}
//   RunEvents::Lap(2, 2);                         {"type":"lap","lap":2,"display_lap":2}
//   RunEvents::Bonus("Lap 2", 20);                {"type":"bonus","name":"Lap 2","points":20}
//   RunEvents::Coins(25);                         {"type":"coins","amount":25}
//   RunEvents::Powerup("Turbo");                  {"type":"powerup","powerup":"Turbo"}
//   RunEvents::Wreck("health");                   {"type":"wreck","cause":"health"}
//   RunEvents::Payout(250, 0, 0, 250);            {"type":"payout","coins":250,"sponsor":0,"cash_before":0,"cash_after":250}
//   RunEvents::Resume();                          {"type":"resume"}
//   RunEvents::Event("crate", {{"crate", "Rookie"}, {"count", 1}});   any other event, same style
//
// Strings passed in are only borrowed for the duration of the call.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace ovalon {

// One named value of an event: an integer, a number, a flag, a string or null.
struct RunEventField {
  enum class Kind : uint8_t { Int, Number, Bool, String, Null };
  std::string_view key;
  Kind kind = Kind::Null;
  int64_t i = 0;
  double d = 0;
  std::string_view s;

  RunEventField(std::string_view k, int v) : key(k), kind(Kind::Int), i(v) {}
  RunEventField(std::string_view k, int64_t v) : key(k), kind(Kind::Int), i(v) {}
  RunEventField(std::string_view k, float v) : key(k), kind(Kind::Number), d(v) {}
  RunEventField(std::string_view k, double v) : key(k), kind(Kind::Number), d(v) {}
  RunEventField(std::string_view k, bool v) : key(k), kind(Kind::Bool), i(v ? 1 : 0) {}
  RunEventField(std::string_view k, std::string_view v) : key(k), kind(Kind::String), s(v) {}
  RunEventField(std::string_view k, const char* v) : key(k), kind(Kind::String), s(v) {}
  RunEventField(std::string_view k, std::nullptr_t) : key(k), kind(Kind::Null) {}
};

// One reported event as a sink sees it.
struct RunEvent {
  double t = 0;    // game seconds (scaled clock)
  int frame = 0;   // engine frame count
  std::string_view type;
  std::span<const RunEventField> fields;
};

class RunEventSink {
 public:
  virtual ~RunEventSink() = default;
  virtual void OnRunEvent(const RunEvent& event) = 0;
};

class RunEvents {
 public:
  // The one sink (not owned; null: nobody listens). Detach before the sink dies.
  static void SetSink(RunEventSink* sink);
  static RunEventSink* sink();
  static bool listening() { return s_sink != nullptr; }

  // The game state's name as logged: MainMenu 0, PitLane 1, Playing 2, Ended 3 ("Unknown" otherwise).
  static std::string_view StateName(int state);
  // The game mode's name: Ovalon 0, Dustara 1, Mirrex 2 ("Unknown" otherwise).
  static std::string_view ModeName(int mode);

  static void State(std::string_view from, std::string_view to);
  static void State(int from, int to) { if (s_sink) State(StateName(from), StateName(to)); }
  static void Countdown(std::string_view text);
  static void Lap(int lap, int displayLap);
  static void Bonus(std::string_view name, int points);
  static void Coins(int amount);
  static void Powerup(std::string_view name);
  // cause: "health", "fell", "slow", "wrong_way", "airborne" or "challenge" (WreckCauseName of the car).
  static void Wreck(std::string_view cause);
  static void Payout(int coins, int sponsor, int cashBefore, int cashAfter);
  static void Resume();
  // Any other event: a type and its fields in the order given.
  static void Event(std::string_view type, std::initializer_list<RunEventField> fields = {});
  static void Event(std::string_view type, std::span<const RunEventField> fields);

 private:
  static inline RunEventSink* s_sink = nullptr;
};

}  // namespace ovalon
