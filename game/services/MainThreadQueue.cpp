#include "game/services/MainThreadQueue.h"

#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"

#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ovalon {

namespace {
struct Queue {
  std::mutex mutex;
  std::vector<MainThreadQueue::Task> waiting;
  // Kept between drains so that a steady frame with nothing to do allocates nothing.
  std::vector<MainThreadQueue::Task> running;
  bool draining = false;  // main thread only: a task that drains again does nothing
};
Queue& TheQueue() {
  static Queue queue;
  return queue;
}
}  // namespace

void MainThreadQueue::Post(Task task) {
  if (!task) return;
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.waiting.push_back(std::move(task));
}

size_t MainThreadQueue::Drain() {
  Queue& q = TheQueue();
  if (q.draining) return 0;
  {
    std::lock_guard lock(q.mutex);
    if (q.waiting.empty()) return 0;
    std::swap(q.waiting, q.running);
  }
  q.draining = true;
  size_t count = q.running.size();
  for (auto& task : q.running) {
    // One failing completion handler must not cost the others theirs.
    try {
      task();
    } catch (const std::exception& e) {
      Log::Error(std::string("A main-thread task failed: ") + e.what());
    } catch (...) {
      Log::Error("A main-thread task failed");
    }
  }
  q.running.clear();
  q.draining = false;
  return count;
}

size_t MainThreadQueue::pending() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  return q.waiting.size();
}

void MainThreadQueue::Clear() {
  Queue& q = TheQueue();
  std::vector<Task> dropped;
  {
    std::lock_guard lock(q.mutex);
    std::swap(dropped, q.waiting);
  }
}

namespace {
// Completions arrive at the start of a frame, before the game's updates see the frame.
class DrainSystem final : public EngineSystem {
 public:
  void OnBeginFrame() override { MainThreadQueue::Drain(); }
};
}  // namespace

void MainThreadQueue::DrainEachFrame() {
  static DrainSystem system;
  Engine::AddSystem(&system, -1000);
}

}  // namespace ovalon
