#pragma once
// SIGINT, SIGTERM and SIGHUP as a request to stop: the handler only notes the signal, so that the program's
// loop ends after the current frame and cleans up (its temporary folders, its half-written files) on the way
// out; the program then ends as the signal would have ended it. A second signal ends it at once.
namespace ovalon {

class StopSignals {
 public:
  // Installs the handlers (once; later calls do nothing).
  static void Install();
  // The signal that asked to stop, 0 for none.
  static int received();
  // Once everything is cleaned up: when a signal was received, ends the process by that signal (its
  // default action). Returns only when none was.
  static void EndIfReceived();
  // Forgets a received signal (tests).
  static void Clear();
};

}  // namespace ovalon
