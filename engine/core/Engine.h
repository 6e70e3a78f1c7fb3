#pragma once
// The frame. Engine::Frame(unscaledDt):
//   1. systems' OnBeginFrame (input latches);
//   2. clocks: unscaled dt capped at Time::maximumDeltaTime(), scaled dt = unscaled dt * timeScale;
//   3. as many fixed steps (Time::fixedDeltaTime(), 0.02 s) as the scaled clock allows, each:
//      FixedUpdate on every started, enabled component in scene order, systems' OnFixedStep(step),
//      systems' OnAfterFixedStep (collision and trigger callbacks), then the WaitForFixedUpdate routines;
//   4. Start for components enabled before this point and not yet started;
//   5. Update, systems' OnUpdate; the frame waits (WaitForSeconds, WaitForSecondsRealtime, NextFrame,
//      WaitUntil); LateUpdate, systems' OnLateUpdate; systems' OnRender; WaitForEndOfFrame routines;
//   6. deferred destroys, then pending scene loads and unloads.
// Headless runs call Frame with a fixed dt so that a run is a pure function of its seed and input.
#include <cstdint>

#include "engine/core/EngineSystem.h"

namespace ovalon {

class Component;
class Object;
class Scene;

class Engine {
 public:
  static void Frame(double unscaledDt);
  // Frames at a fixed dt.
  static void RunFrames(int count, double dt = 1.0 / 60.0);

  static void AddSystem(EngineSystem* system, int order = 0);
  static void RemoveSystem(EngineSystem* system);

  // Sends OnApplicationPause / OnApplicationQuit to every active component in scene order.
  static void SendApplicationPause(bool paused);
  static void SendApplicationQuit();

  // Unloads every scene, stops every routine, resets the clocks and tells the systems (OnReset). Systems
  // stay registered. For tests and restarts.
  static void Reset();

  static bool inFrame();
  // Whether anyone sees the frames (on by default; a reset leaves it as it is). A headless run that nobody
  // watches switches it off, and work that only shows and is never read back into a run's state (particles,
  // wheels turning) is skipped.
  static void SetWatched(bool watched);
  static bool watched();
  // Fixed steps taken in the last (or current) frame.
  static int fixedStepsThisFrame();

  // ---- Internal (object model) ----
  static void NotifyStructureChanged();
  // A component's base (empty) hook ran: the engine stops calling that hook on it.
  static constexpr uint8_t kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4;
  static void NotifyIdleHook(Component* component, uint8_t hook);
  static void QueueStart(Component* component);
  // A component was enabled (OnEnable is about to run).
  static void NotifyEnabled();
  static void ForgetComponent(Component* component);
  static void QueueDestroy(Object* object);
  static void ProcessDestroys();
  static void NotifySceneUnloaded(Scene& scene);
};

}  // namespace ovalon
