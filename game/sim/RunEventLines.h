#pragma once
// The run's events as log lines: a listener of the event hub that turns every typed event into a line of
// named values and hands it to a sink (the simulator's JSON writer, or a test's recorder). Each line
// carries the game clock (scaled seconds; the physics clock inside a fixed step) and the frame number,
// read when the event is reported.
//
//   state       {"from":"MainMenu","to":"Playing"}
//   countdown   {"text":"3"}
//   lap         {"lap":2,"display_lap":2}                      (while a run is played)
//   bonus       {"name":"Lap 2","points":20}
//   coins       {"amount":25}
//   crate       {"crate":"Rookie"}                              (while a run is played)
//   pit_stop    {}                                              (while a run is played)
//   powerup     {"powerup":"Turbo"}                             (a box opened)
//   wreck       {"cause":"health"}
//   payout      {"coins":250,"sponsor":0,"cash_before":0,"cash_after":250}
//   resume      {}
//
// Whoever owns the lines may add lines of its own (`Emit`), in the same style. Strings are borrowed for the
// duration of the call.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "game/events/RunEvents.h"

namespace ovalon {

// One named value of a line: an integer, a number, a flag, a string or null.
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

// One line as a sink sees it.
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

class RunEventLines : public RunEventListener {
 public:
  // Subscribes to the hub (as an observer, so lines come in the order events were reported) and writes to
  // `sink` (not owned; null: nothing is written). Leaves the hub when it goes.
  explicit RunEventLines(RunEventSink* sink = nullptr);
  ~RunEventLines() override;
  RunEventLines(const RunEventLines&) = delete;
  RunEventLines& operator=(const RunEventLines&) = delete;

  void SetSink(RunEventSink* sink) { m_sink = sink; }
  RunEventSink* sink() const { return m_sink; }

  // A line of the owner's own: a type and its fields in the order given.
  void Emit(std::string_view type, std::initializer_list<RunEventField> fields = {});
  void Emit(std::string_view type, std::span<const RunEventField> fields);

  void On(const StateChanged& e) override;
  void On(const CountdownShown& e) override;
  void On(const RunPaidOut& e) override;
  void On(const RunResumed& e) override;
  void On(const PlayerWrecked& e) override;
  void On(const BonusScored& e) override;
  void On(const CoinsCollected& e) override;
  void On(const LapCompleted& e) override;
  void On(const PowerupBoxOpened& e) override;
  void On(const CrateCollected& e) override;
  void On(const PitStopMade& e) override;

 private:
  RunEventSink* m_sink = nullptr;
};

}  // namespace ovalon
