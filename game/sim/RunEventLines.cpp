/*
 * Turns the run events of the game into named records with fields and passes them to one sink. The
 * object listens from construction to destruction; each On overload picks a record name and its
 * fields, and Emit adds the game time and frame number. The sink is kept as a plain pointer, so it
 * has to stay valid as long as events can arrive.
 */
#include "game/sim/RunEventLines.h"

#include "engine/core/Time.h"
#include "game/core/RunState.h"
#include "game/spawning/PowerupTypes.h"

namespace ovalon {

RunEventLines::RunEventLines(RunEventSink* sink) : m_sink(sink) {
  RunEvents::Subscribe(this, RunEvents::Order::Observer);
}

RunEventLines::~RunEventLines() { RunEvents::Unsubscribe(this); }

void RunEventLines::Emit(std::string_view type, std::span<const RunEventField> fields) {
  // Without a sink, events are dropped.
  if (!m_sink) return;
  RunEvent e;
  e.t = Time::timeAsDouble();
  e.frame = Time::frameCount();
  e.type = type;
  e.fields = fields;
  m_sink->OnRunEvent(e);
}

// The braced list at the call lives until that call ends, so the span over it holds while the sink
// runs, but not afterwards.
void RunEventLines::Emit(std::string_view type, std::initializer_list<RunEventField> fields) {
  if (!m_sink) return;
  Emit(type, std::span<const RunEventField>(fields.begin(), fields.size()));
}

// States go out as names, not numbers.
void RunEventLines::On(const StateChanged& e) {
  Emit("state", {{"from", GameStateName(e.from)}, {"to", GameStateName(e.to)}});
}

void RunEventLines::On(const CountdownShown& e) { Emit("countdown", {{"text", e.text}}); }

void RunEventLines::On(const RunPaidOut& e) {
  Emit("payout", {{"coins", e.coins}, {"sponsor", e.sponsor}, {"cash_before", e.cashBefore}, {"cash_after", e.cashAfter}});
}

void RunEventLines::On(const RunResumed&) { Emit("resume"); }

void RunEventLines::On(const PlayerWrecked& e) { Emit("wreck", {{"cause", e.cause}}); }

void RunEventLines::On(const BonusScored& e) { Emit("bonus", {{"name", e.name}, {"points", e.points}}); }

void RunEventLines::On(const CoinsCollected& e) { Emit("coins", {{"amount", e.amount}}); }

// The lap-1 announcement of a fresh score in the menu, the pit stops and crates of a demonstration drive
// are not the run's.
void RunEventLines::On(const LapCompleted& e) {
  if (RunState::isPlaying()) Emit("lap", {{"lap", e.lap}, {"display_lap", e.displayLap}});
}

void RunEventLines::On(const CrateCollected& e) {
  if (RunState::isPlaying()) Emit("crate", {{"crate", e.name}});
}

void RunEventLines::On(const PitStopMade&) {
  if (RunState::isPlaying()) Emit("pit_stop");
}

void RunEventLines::On(const PowerupBoxOpened& e) {
  Emit("powerup", {{"powerup", PowerupTypeName(e.powerupType)}});
}

}  // namespace ovalon
