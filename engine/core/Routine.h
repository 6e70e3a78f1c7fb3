#pragma once
// Routines: timed behaviour written as C++20 coroutines.
//
//   Routine Blink(float period) {
//     while (true) { Toggle(); co_await WaitForSeconds(period); }
//   }
//   m_blink = StartRoutine(Blink(0.5f));   // runs at once up to the first wait
//   StopRoutine(m_blink);
//
// Awaitables: WaitForSeconds (scaled time; stands still at time scale 0), WaitForSecondsRealtime (unscaled),
// WaitForFixedUpdate (after the next physics step), WaitForEndOfFrame (after rendering), NextFrame (the next
// frame's update phase), WaitUntil(pred) (checked once per frame after Update), and another Routine (resumes
// when that one has finished). A routine belongs to the component that started it and stops when that
// component's object is deactivated or destroyed, or the component is destroyed. Stopping destroys the
// coroutine frame. Coroutine frames come from a recycling pool, and waiting allocates nothing.
#include <coroutine>
#include <cstdint>
#include <utility>

namespace ovalon {

class Component;

// Names one started routine; stays harmless after the routine has ended (StopRoutine then does nothing).
struct RoutineHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no routine
  bool valid() const { return generation != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
struct RoutineSlot;
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* p, std::size_t size);
}  // namespace detail

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    detail::RoutineSlot* slot = nullptr;    // the started routine this frame runs in
    std::coroutine_handle<> continuation;   // the routine awaiting this one, if any

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
    static void operator delete(void* p, std::size_t size) { detail::FreeRoutineFrame(p, size); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : m_handle(h) {}
  Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { Reset(); m_handle = std::exchange(o.m_handle, {}); }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool done() const { return !m_handle || m_handle.done(); }
  Handle Release() { return std::exchange(m_handle, {}); }

  // Awaiting another routine: it starts at once and the awaiter resumes when it has finished.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(Handle awaiter);
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (m_handle) m_handle.destroy();
    m_handle = {};
  }
  Handle m_handle;
};

// Base of the engine's awaitables: they park the routine in one of the scheduler's wait lists.
struct RoutineWait {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

struct WaitForSeconds : RoutineWait {
  explicit WaitForSeconds(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const;
  float seconds;
};

struct WaitForSecondsRealtime : RoutineWait {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const;
  float seconds;
};

struct WaitForFixedUpdate : RoutineWait {
  void await_suspend(Routine::Handle h) const;
};

struct WaitForEndOfFrame : RoutineWait {
  void await_suspend(Routine::Handle h) const;
};

struct NextFrame : RoutineWait {
  void await_suspend(Routine::Handle h) const;
};

namespace detail {
using RoutinePredicate = bool (*)(void* context);
void WaitUntilImpl(Routine::Handle h, RoutinePredicate pred, void* context);
}  // namespace detail

// Resumes in the first frame (checked after Update) in which pred() is true; pred() true already at the
// co_await does not suspend. The predicate lives in the awaiting frame: nothing is allocated.
template <class F>
struct WaitUntil : RoutineWait {
  explicit WaitUntil(F f) : pred(std::move(f)) {}
  bool await_ready() { return static_cast<bool>(pred()); }
  void await_suspend(Routine::Handle h) {
    detail::WaitUntilImpl(h, [](void* c) { return static_cast<bool>((*static_cast<F*>(c))()); }, &pred);
  }
  F pred;
};

// Resumes in the first frame in which pred() is false.
template <class F>
struct WaitWhile : RoutineWait {
  explicit WaitWhile(F f) : pred(std::move(f)) {}
  bool await_ready() { return !static_cast<bool>(pred()); }
  void await_suspend(Routine::Handle h) {
    detail::WaitUntilImpl(h, [](void* c) { return !static_cast<bool>((*static_cast<F*>(c))()); }, &pred);
  }
  F pred;
};

// The scheduler of started routines (driven by the Engine's frame).
class Routines {
 public:
  // Starts a routine owned by `owner` (may be null for engine-owned routines) and runs it up to its first
  // wait. A routine that finishes at once gives a handle that is already invalid.
  static RoutineHandle Start(Routine routine, Component* owner);
  static void Stop(RoutineHandle handle);
  static void StopAll(Component* owner);
  static bool IsRunning(RoutineHandle handle);
  // Number of started routines still alive (tests, diagnostics).
  static int activeCount();

  // Frame phases (Engine).
  static void ResumeFixedUpdateWaits();
  static void ResumeFrameWaits();
  static void ResumeEndOfFrameWaits();
  // Destroys every routine (Engine::Reset).
  static void StopEverything();
  // A routine that ended on a damaged data asset: the error is kept and thrown again from here (the Engine
  // calls it at the end of the frame), so that it stops the program as it would outside a routine.
  static void RethrowAssetFailure();
  // Pre-sizes the wait lists and the slot pool.
  static void Reserve(int routines);
};

}  // namespace ovalon
