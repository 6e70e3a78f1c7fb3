#pragma once
// Work handed back to the main thread. Background jobs (web requests, service calls) post their completions
// here from any thread; the game's frame drains the queue once per frame on the main thread, so every
// completion handler runs where the rest of the game runs and needs no locking.
#include <cstddef>
#include <functional>

namespace ovalon {

class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  // Any thread. The task runs during a later Drain on the main thread.
  static void Post(Task task);
  // Main thread: runs every task posted before this call, in posting order. Tasks posted while draining
  // (also by the tasks themselves) wait for the next Drain. A task that throws is logged and the others
  // still run. Returns the number of tasks run.
  static size_t Drain();
  static size_t pending();
  // Drops every waiting task without running it (tests, shutdown).
  static void Clear();
  // Makes the engine's frame drain the queue at the start of every frame (once is enough; the game's
  // start-up calls it).
  static void DrainEachFrame();
};

}  // namespace ovalon
