/*
 * Keeps run event listeners in a fixed table ordered by tier, and lets them come and go while a
 * report walks it. During a report a leaver becomes an empty slot and a newcomer waits in a second
 * list; End settles both when the outermost report finishes. The table holds plain pointers and
 * owns no listener.
 */
#include "game/events/RunEvents.h"

#include "engine/core/Log.h"

namespace ovalon {

// Leaves no pointer to a destroyed listener in either list, even in mid-report.
RunEventListener::~RunEventListener() { RunEvents::Unsubscribe(this); }

bool RunEvents::IsSubscribed(const RunEventListener* listener) {
  if (!listener) return false;
  for (int i = 0; i < s_count; ++i)
    if (s_listeners[i].listener == listener) return true;
  for (int i = 0; i < s_joiningCount; ++i)
    if (s_joining[i].listener == listener) return true;
  return false;
}

int RunEvents::listenerCount() {
  int n = s_joiningCount;
  for (int i = 0; i < s_count; ++i)
    if (s_listeners[i].listener) ++n;
  return n;
}

bool RunEvents::Subscribe(RunEventListener* listener, Order order) {
  // Null gives false. A listener already in keeps its first order and gets true.
  if (!listener || IsSubscribed(listener)) return listener != nullptr;
  if (s_depth > 0) {
    // Mid-report the table keeps its order; the newcomer joins when the outermost report is done.
    if (s_joiningCount + s_count >= kMaxListeners) {
      Log::Error("Run events: no room for another listener");
      return false;
    }
    s_joining[s_joiningCount++] = {listener, order};
    return true;
  }
  Compact();
  if (s_count >= kMaxListeners) {
    Log::Error("Run events: no room for another listener");
    return false;
  }
  // After every listener of its tier or an earlier one, before the later tiers.
  int at = 0;
  while (at < s_count && s_listeners[at].order <= order) ++at;
  // Moves from the end so that no slot is overwritten before it is copied. With tiers A, A, B a
  // new A goes to index 2 and B moves to 3.
  for (int i = s_count; i > at; --i) s_listeners[i] = s_listeners[i - 1];
  s_listeners[at] = {listener, order};
  ++s_count;
  return true;
}

void RunEvents::Unsubscribe(RunEventListener* listener) {
  if (!listener) return;
  for (int i = 0; i < s_joiningCount; ++i)
    if (s_joining[i].listener == listener) {
      for (int j = i + 1; j < s_joiningCount; ++j) s_joining[j - 1] = s_joining[j];
      --s_joiningCount;
      return;
    }
  for (int i = 0; i < s_count; ++i)
    if (s_listeners[i].listener == listener) {
      // A hole while a report walks the table; closed once it is done.
      s_listeners[i].listener = nullptr;
      s_holes = true;
      if (s_depth == 0) Compact();
      return;
    }
}

// Shifts slots, so it may run only when no report is walking the table; the callers see to that.
void RunEvents::Compact() {
  if (!s_holes) return;
  int kept = 0;
  for (int i = 0; i < s_count; ++i)
    if (s_listeners[i].listener) s_listeners[kept++] = s_listeners[i];
  for (int i = kept; i < s_count; ++i) s_listeners[i] = {};
  s_count = kept;
  s_holes = false;
}

void RunEvents::End() {
  if (--s_depth > 0) return;
  Compact();
  if (s_joiningCount == 0) return;
  Slot joining[kMaxListeners];
  const int n = s_joiningCount;
  for (int i = 0; i < n; ++i) joining[i] = s_joining[i];
  // Cleared before the loop, or Subscribe would find each newcomer still waiting and return
  // without adding it.
  s_joiningCount = 0;
  for (int i = 0; i < n; ++i) Subscribe(joining[i].listener, joining[i].order);
}

}  // namespace ovalon
