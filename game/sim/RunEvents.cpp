/*
 * Stamps each reported event with the clock and frame number and passes it straight to the one
 * attached sink. The typed reports only choose a type name and field keys, then go through Event,
 * whose span overload makes the sole call to the sink. Nothing is queued, so the sink runs inside
 * the reporting call.
 */
#include "game/sim/RunEvents.h"

#include "engine/core/Time.h"

namespace ovalon {

void RunEvents::SetSink(RunEventSink* sink) { s_sink = sink; }
RunEventSink* RunEvents::sink() { return s_sink; }

std::string_view RunEvents::StateName(int state) {
  switch (state) {
    case 0: return "MainMenu";
    case 1: return "PitLane";
    case 2: return "Playing";
    case 3: return "Ended";
    default: return "Unknown";
  }
}

std::string_view RunEvents::ModeName(int mode) {
  switch (mode) {
    case 0: return "Ovalon";
    case 1: return "Dustara";
    case 2: return "Mirrex";
    default: return "Unknown";
  }
}

void RunEvents::Event(std::string_view type, std::span<const RunEventField> fields) {
  // Tested here as well because this overload can be called directly; without a sink the clock is
  // not read.
  if (!s_sink) return;
  RunEvent e;
  e.t = Time::timeAsDouble();
  e.frame = Time::frameCount();
  e.type = type;
  e.fields = fields;
  s_sink->OnRunEvent(e);
}

void RunEvents::Event(std::string_view type, std::initializer_list<RunEventField> fields) {
  if (!s_sink) return;
  // The array behind the braced list lives until the caller's full expression ends, so the span
  // stays valid while the sink runs.
  Event(type, std::span<const RunEventField>(fields.begin(), fields.size()));
}

void RunEvents::State(std::string_view from, std::string_view to) {
  if (!s_sink) return;
  Event("state", {{"from", from}, {"to", to}});
}

void RunEvents::Countdown(std::string_view text) {
  if (!s_sink) return;
  Event("countdown", {{"text", text}});
}

void RunEvents::Lap(int lap, int displayLap) {
  if (!s_sink) return;
  Event("lap", {{"lap", lap}, {"display_lap", displayLap}});
}

void RunEvents::Bonus(std::string_view name, int points) {
  if (!s_sink) return;
  Event("bonus", {{"name", name}, {"points", points}});
}

void RunEvents::Coins(int amount) {
  if (!s_sink) return;
  Event("coins", {{"amount", amount}});
}

void RunEvents::Powerup(std::string_view name) {
  if (!s_sink) return;
  Event("powerup", {{"powerup", name}});
}

void RunEvents::Wreck(std::string_view cause) {
  if (!s_sink) return;
  Event("wreck", {{"cause", cause}});
}

void RunEvents::Payout(int coins, int sponsor, int cashBefore, int cashAfter) {
  if (!s_sink) return;
  Event("payout", {{"coins", coins}, {"sponsor", sponsor}, {"cash_before", cashBefore}, {"cash_after", cashAfter}});
}

void RunEvents::Resume() {
  if (!s_sink) return;
  // With no second argument the initializer_list overload is chosen, and its empty default gives
  // an event without fields.
  Event("resume");
}

}  // namespace ovalon
