#pragma once
// A component: a piece of behaviour or data attached to a GameObject. The engine calls the virtual hooks
// (all empty by default) in scene order: depth-first pre-order of the hierarchy, components in the order
// they were added.
//
// Lifecycle: Awake (once ever) and OnEnable when the object becomes active in the hierarchy (also through a
// parent being activated); Start once, in the first frame's update phase after the component was enabled,
// before its first Update (FixedUpdate/Update/LateUpdate are not called before Start); OnDisable when the
// component is disabled or its object or an ancestor is deactivated; OnDestroy when it is destroyed (after
// OnDisable, at the end of the frame).
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace ovalon {

class GameObject;
class Transform;
class Scene;
class Collision;  // physics layer
class Collider;   // physics layer
namespace detail {
struct Scheduler;
void DestroyObjectNow(GameObject* object);
void DestroyComponentNow(Component* component);
}  // namespace detail

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject* gameObject() const { return m_gameObject; }
  Transform* transform() const { return m_transform; }
  Scene* scene() const;
  // Whether the engine calls this component: its object is active in the hierarchy and, for a Behaviour,
  // it is enabled. Plain components (transforms, colliders) are always enabled.
  bool isActiveAndEnabled() const { return m_enabledState; }
  virtual bool isBehaviour() const { return false; }
  // Start has run (the engine calls FixedUpdate/Update/LateUpdate only after it).
  bool hasStarted() const { return m_started; }
  // The per-step and per-frame hooks the engine no longer calls on it (Engine::k...Hook bits).
  uint8_t idleHooks() const { return m_idleHooks; }

  // Forwarding to the object.
  template <class T> T* GetComponent() const;
  template <class T> void GetComponents(std::vector<T*>& out) const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  void SendMessageUpwards(std::string_view message) const;
  void SendMessage(std::string_view message) const;
  const std::string& name() const;
  bool CompareTag(std::string_view tag) const;

  // Routines owned by this component.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  // How many of them are still running.
  int routineCount() const { return m_routineCount; }

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The per-step and per-frame hooks. A component that does not override one is dropped from the engine's
  // list for it the first time the engine calls it, so pools full of colliders and renderers cost nothing.
  virtual void FixedUpdate();
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
  virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  virtual void OnTriggerExit(Collider& other) { (void)other; }
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationQuit() {}
  // A message sent by name (SendMessage / SendMessageUpwards); compare the name and act.
  virtual void OnMessage(std::string_view message) { (void)message; }
  // The object's parent changed (after the change).
  virtual void OnTransformParentChanged() {}

 protected:
  // Engine-layer hooks, separate from the game's lifecycle hooks so that a layer's component (a rigid body,
  // a renderer, an audio source) can register with its system without taking OnEnable from game code that
  // derives from it. OnEnableInternal runs just before OnEnable, OnDisableInternal just after OnDisable,
  // OnDestroyInternal just after OnDestroy (before the component is freed).
  virtual void OnEnableInternal() {}
  virtual void OnDisableInternal() {}
  virtual void OnDestroyInternal() {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class Behaviour;
  friend class Routines;
  friend struct detail::Scheduler;
  friend void detail::DestroyObjectNow(GameObject*);
  friend void detail::DestroyComponentNow(Component*);
  // Brings OnEnable/OnDisable (and the first Awake) in line with the current active/enabled state.
  void RefreshState();
  bool wantsEnabled() const;

  GameObject* m_gameObject = nullptr;
  Transform* m_transform = nullptr;
  bool m_awoken = false;
  bool m_enabledState = false;  // OnEnable called and OnDisable not yet
  bool m_started = false;
  bool m_startQueued = false;
  bool m_destroyed = false;     // OnDestroy ran
  // Hooks this component leaves to the base (bits: 1 FixedUpdate, 2 Update, 4 LateUpdate).
  uint8_t m_idleHooks = 0;
  int m_routineCount = 0;

 protected:
  bool m_enabled = true;  // the Behaviour's flag; always true for plain components
};

}  // namespace ovalon

#include "engine/core/Transform.h"
