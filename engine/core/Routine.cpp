#include "engine/core/Routine.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define OVALON_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define OVALON_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define OVALON_POISON(p, n) ((void)(p), (void)(n))
#define OVALON_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace ovalon {

namespace detail {

enum class WaitKind : uint8_t { None, Seconds, Realtime, NextFrame, Until, FixedUpdate, EndOfFrame };

struct RoutineSlot {
  Routine::Handle root;             // the outermost frame, owned by the slot
  std::coroutine_handle<> current;  // the innermost frame, the one to resume
  Component* owner = nullptr;
  uint32_t index = 0;
  uint32_t generation = 1;
  uint64_t serial = 0;  // start order
  bool alive = false;
  bool running = false;
  bool stopRequested = false;
  WaitKind wait = WaitKind::None;
  double until = 0;
  int frame = 0;
  RoutinePredicate pred = nullptr;
  void* context = nullptr;
};

namespace {

// Coroutine frames are recycled by size class so that routines started during a run allocate nothing once
// the pool has warmed up. Main thread only, like everything that touches scene objects.
class FramePool {
 public:
  static constexpr std::size_t kGranule = 64;
  static constexpr std::size_t kClasses = 48;  // frames up to 3 KiB are pooled
  // Room on every free list for the frames a game keeps in flight, so that the first routines to finish
  // do not grow the lists in the middle of a run.
  static constexpr std::size_t kReservedFrames = 32;
  // Frames ready from the start in each of the small classes (up to 1 KiB, where nearly every routine's
  // frame falls), so that a run's first crowded moment finds them waiting.
  static constexpr std::size_t kPreparedClasses = 16;
  static constexpr std::size_t kPreparedFrames = 8;
  FramePool() {
    for (auto& list : m_free) list.reserve(kReservedFrames);
    for (std::size_t cls = 1; cls <= kPreparedClasses; ++cls)
      for (std::size_t i = 0; i < kPreparedFrames; ++i) {
        void* frame = ::operator new(cls * kGranule);
        OVALON_POISON(frame, cls * kGranule);
        m_free[cls].push_back(frame);
      }
  }
  ~FramePool() {
    for (std::size_t cls = 0; cls < kClasses; ++cls)
      for (void* p : m_free[cls]) {
        OVALON_UNPOISON(p, cls * kGranule);
        ::operator delete(p);
      }
  }
  void* Allocate(std::size_t size) {
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls >= kClasses) return ::operator new(size);
    auto& list = m_free[cls];
    ++m_live[cls];
    if (list.empty()) {
      // A class that runs dry grows by as many frames as it has in flight (at least one spare), so that a
      // few more routines alive at once than ever before still find a frame waiting.
      const std::size_t spares = std::min(std::max<std::size_t>(m_live[cls] - 1, 1), kReservedFrames);
      for (std::size_t i = 0; i < spares; ++i) {
        void* spare = ::operator new(cls * kGranule);
        OVALON_POISON(spare, cls * kGranule);
        list.push_back(spare);
      }
      return ::operator new(cls * kGranule);
    }
    void* p = list.back();
    list.pop_back();
    OVALON_UNPOISON(p, cls * kGranule);
    return p;
  }
  void Free(void* p, std::size_t size) {
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls >= kClasses) {
      ::operator delete(p);
      return;
    }
    --m_live[cls];
    m_free[cls].push_back(p);
    // A parked frame stays poisoned, so a use after free is still caught under AddressSanitizer.
    OVALON_POISON(p, cls * kGranule);
  }

 private:
  std::vector<void*> m_free[kClasses];
  std::size_t m_live[kClasses] = {};
};

// Process-wide and never destroyed: frames may be freed while other statics are torn down.
FramePool& Pool() {
  static auto* pool = new FramePool();
  return *pool;
}

}  // namespace

struct Entry {
  uint32_t index;
  uint32_t generation;
};

struct Scheduler {
  // Room for the routines a game keeps in flight (Routines::Reserve makes more).
  static constexpr size_t kReserved = 128;
  Scheduler() {
    freeSlots.reserve(kReserved);
    frameWaits.reserve(kReserved);
    fixedWaits.reserve(kReserved);
    endWaits.reserve(kReserved);
    scratch.reserve(kReserved);
  }
  std::deque<RoutineSlot> slots;  // stable addresses: promises point at their slot
  std::vector<uint32_t> freeSlots;
  std::vector<Entry> frameWaits, fixedWaits, endWaits;
  std::vector<Entry> scratch;
  std::vector<RoutineSlot*> stopping;
  uint64_t nextSerial = 1;
  std::exception_ptr assetFailure;
  int active = 0;

  RoutineSlot* Lookup(uint32_t index, uint32_t generation) {
    if (generation == 0 || index >= slots.size()) return nullptr;
    RoutineSlot& s = slots[index];
    return s.alive && s.generation == generation ? &s : nullptr;
  }
  RoutineSlot& NewSlot() {
    uint32_t index;
    if (!freeSlots.empty()) {
      index = freeSlots.back();
      freeSlots.pop_back();
    } else {
      index = static_cast<uint32_t>(slots.size());
      slots.emplace_back();
      slots.back().index = index;
    }
    RoutineSlot& s = slots[index];
    s.alive = true;
    s.running = false;
    s.stopRequested = false;
    s.wait = WaitKind::None;
    s.serial = nextSerial++;
    ++active;
    return s;
  }
  void Free(RoutineSlot& s) {
    Routine::Handle root = s.root;
    s.root = {};
    s.current = {};
    s.alive = false;
    s.wait = WaitKind::None;
    if (++s.generation == 0) s.generation = 1;
    if (s.owner) --s.owner->m_routineCount;
    s.owner = nullptr;
    --active;
    freeSlots.push_back(s.index);
    if (root) root.destroy();  // destroys awaited child routines with it
  }
  void Resume(RoutineSlot& s) {
    s.running = true;
    s.wait = WaitKind::None;
    s.current.resume();
    s.running = false;
    if (s.stopRequested || s.root.done()) Free(s);
  }
  void Stop(RoutineSlot& s) {
    if (s.running) s.stopRequested = true;
    else Free(s);
  }
  template <class Ready>
  void ResumeList(std::vector<Entry>& list, Ready ready) {
    scratch.swap(list);
    list.clear();
    std::vector<Entry> pending;
    pending.swap(scratch);  // keep scratch free for a nested pass
    for (const Entry& e : pending) {
      RoutineSlot* s = Lookup(e.index, e.generation);
      if (!s) continue;
      if (ready(*s)) Resume(*s);
      else list.push_back(e);
    }
    pending.clear();
    pending.swap(scratch);  // give the buffer back
  }
  void Park(Routine::Handle h, WaitKind kind, std::vector<Entry>& list) {
    RoutineSlot* s = h.promise().slot;
    if (!s) {
      Log::Error("A routine waited without having been started with StartRoutine");
      return;
    }
    s->current = h;
    s->wait = kind;
    list.push_back({s->index, s->generation});
  }
};

Scheduler& Sched() {
  static auto* scheduler = new Scheduler();
  return *scheduler;
}

constexpr double kTimeTolerance = 1e-6;

void* AllocateRoutineFrame(std::size_t size) { return Pool().Allocate(size); }
void FreeRoutineFrame(void* p, std::size_t size) { Pool().Free(p, size); }

void WaitUntilImpl(Routine::Handle h, RoutinePredicate pred, void* context) {
  Scheduler& sc = Sched();
  sc.Park(h, WaitKind::Until, sc.frameWaits);
  if (RoutineSlot* s = h.promise().slot) {
    s->pred = pred;
    s->context = context;
  }
}

}  // namespace detail

using detail::Sched;
using detail::WaitKind;

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  if (p.continuation) {
    if (p.slot) p.slot->current = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const AssetError&) {
    if (!Sched().assetFailure) Sched().assetFailure = std::current_exception();
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine ended with an exception: ") + e.what());
  } catch (...) {
    Log::Error("A routine ended with an unknown exception");
  }
}

std::coroutine_handle<> Routine::await_suspend(Handle awaiter) {
  promise_type& child = m_handle.promise();
  child.slot = awaiter.promise().slot;
  child.continuation = awaiter;
  if (child.slot) child.slot->current = m_handle;
  return m_handle;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  auto& sc = Sched();
  sc.Park(h, WaitKind::Seconds, sc.frameWaits);
  if (auto* s = h.promise().slot) s->until = Time::timeAsDouble() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  auto& sc = Sched();
  sc.Park(h, WaitKind::Realtime, sc.frameWaits);
  if (auto* s = h.promise().slot) s->until = Time::unscaledTimeAsDouble() + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  auto& sc = Sched();
  sc.Park(h, WaitKind::NextFrame, sc.frameWaits);
  if (auto* s = h.promise().slot) s->frame = Time::frameCount();
}

void WaitForFixedUpdate::await_suspend(Routine::Handle h) const {
  auto& sc = Sched();
  sc.Park(h, WaitKind::FixedUpdate, sc.fixedWaits);
}

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
  auto& sc = Sched();
  sc.Park(h, WaitKind::EndOfFrame, sc.endWaits);
}

RoutineHandle Routines::Start(Routine routine, Component* owner) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  auto& sc = Sched();
  detail::RoutineSlot& s = sc.NewSlot();
  s.root = h;
  s.current = h;
  s.owner = owner;
  if (owner) ++owner->m_routineCount;
  h.promise().slot = &s;
  RoutineHandle handle{s.index, s.generation};
  sc.Resume(s);
  return IsRunning(handle) ? handle : RoutineHandle{};
}

void Routines::Stop(RoutineHandle handle) {
  auto& sc = Sched();
  if (detail::RoutineSlot* s = sc.Lookup(handle.slot, handle.generation)) sc.Stop(*s);
}

void Routines::StopAll(Component* owner) {
  if (!owner || owner->m_routineCount == 0) return;
  auto& sc = Sched();
  // In the order they were started. Stopping runs destructors that may stop routines themselves.
  std::vector<detail::RoutineSlot*> stopping;
  stopping.swap(sc.stopping);
  stopping.clear();
  for (auto& s : sc.slots)
    if (s.alive && s.owner == owner && !s.stopRequested) stopping.push_back(&s);
  std::sort(stopping.begin(), stopping.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
  for (detail::RoutineSlot* s : stopping)
    if (s->alive && s->owner == owner && !s->stopRequested) sc.Stop(*s);
  stopping.clear();
  if (stopping.capacity() > sc.stopping.capacity()) stopping.swap(sc.stopping);
}

bool Routines::IsRunning(RoutineHandle handle) {
  detail::RoutineSlot* s = Sched().Lookup(handle.slot, handle.generation);
  return s && !s->stopRequested;
}

int Routines::activeCount() { return Sched().active; }

void Routines::ResumeFixedUpdateWaits() {
  Sched().ResumeList(Sched().fixedWaits, [](detail::RoutineSlot&) { return true; });
}

void Routines::ResumeFrameWaits() {
  const double now = Time::timeAsDouble();
  const double realNow = Time::unscaledTimeAsDouble();
  const int frame = Time::frameCount();
  Sched().ResumeList(Sched().frameWaits, [&](detail::RoutineSlot& s) {
    switch (s.wait) {
      case WaitKind::Seconds: return now + detail::kTimeTolerance >= s.until;
      case WaitKind::Realtime: return realNow + detail::kTimeTolerance >= s.until;
      case WaitKind::NextFrame: return frame > s.frame;
      case WaitKind::Until: return s.pred(s.context);
      default: return true;
    }
  });
}

void Routines::ResumeEndOfFrameWaits() {
  Sched().ResumeList(Sched().endWaits, [](detail::RoutineSlot&) { return true; });
}

void Routines::StopEverything() {
  auto& sc = Sched();
  for (auto& s : sc.slots)
    if (s.alive) {
      if (s.running) s.stopRequested = true;
      else sc.Free(s);
    }
  sc.frameWaits.clear();
  sc.fixedWaits.clear();
  sc.endWaits.clear();
  sc.assetFailure = nullptr;
}

void Routines::RethrowAssetFailure() {
  if (std::exception_ptr failure = std::exchange(Sched().assetFailure, nullptr)) std::rethrow_exception(failure);
}

void Routines::Reserve(int routines) {
  auto& sc = Sched();
  size_t n = static_cast<size_t>(routines);
  sc.frameWaits.reserve(n);
  sc.fixedWaits.reserve(n);
  sc.endWaits.reserve(n);
  sc.scratch.reserve(n);
  sc.freeSlots.reserve(n);
}

}  // namespace ovalon
