#pragma once
// Tests hear the run's events as log lines: ListenToRunEvents(&recorder) sends every event reported from
// then on to the recorder, ListenToRunEvents(nullptr) stops. One listener serves the whole test program; it
// is the hub's first observer, as the simulator's log is.
#include "game/sim/RunEventLines.h"

namespace ovalon::test {

inline void ListenToRunEvents(RunEventSink* sink) {
  static RunEventLines lines;
  if (!RunEvents::IsSubscribed(&lines)) RunEvents::Subscribe(&lines, RunEvents::Order::Observer);
  lines.SetSink(sink);
}

}  // namespace ovalon::test
