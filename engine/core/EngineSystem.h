#pragma once
// The hook through which engine layers (physics, render, audio, UI, input) take part in the frame.
// A layer implements EngineSystem and registers it with Engine::AddSystem(system, order); systems are called
// in ascending order (equal orders in registration order).
//
// Observing components: a layer's own component type overrides Component::OnEnableInternal /
// OnDisableInternal / OnDestroyInternal (called around the game-facing OnEnable / OnDisable / OnDestroy,
// also when an ancestor is activated or deactivated) and registers itself with its system there. Moves of
// objects are seen through Transform::changeVersion(); parent changes through OnTransformParentChanged.
namespace ovalon {

class Scene;
class Component;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Start of every frame, before any fixed step (input latches here).
  virtual void OnBeginFrame() {}
  // Each fixed step, after FixedUpdate of every component: step the simulation by dt (the fixed step).
  virtual void OnFixedStep(float dt) { (void)dt; }
  // After every system's OnFixedStep of this step: deliver collision and trigger callbacks.
  virtual void OnAfterFixedStep() {}
  // After every component's Update.
  virtual void OnUpdate(float dt) { (void)dt; }
  // After every component's LateUpdate.
  virtual void OnLateUpdate() {}
  // Rendering, after LateUpdate and before the end-of-frame waits.
  virtual void OnRender() {}
  // A scene is being unloaded: its objects are about to be destroyed.
  virtual void OnSceneUnloaded(Scene& scene) { (void)scene; }
  // Engine::Reset() (tests): drop everything that refers to scene objects.
  virtual void OnReset() {}
};

}  // namespace ovalon
