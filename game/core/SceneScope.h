#pragma once
// Static state that belongs to a scene: a SceneScope remembers which scene the state was set for and asks
// that scene to reset the state when it is torn down (unloaded, cleared by Engine::Reset, destroyed).
// Binding to another scene moves the reset there; binding to none keeps the state until it is set again.
// Binding again to the same scene costs a comparison and allocates nothing.
//
//   static void ResetRun(void*) { s_running = false; }
//   static inline SceneScope s_scope{&ResetRun};
//   s_running = true; s_scope.BindTo(gameObject()->scene());
//
// Only for objects of static storage duration: the scene keeps the scope's address until it goes.
#include "engine/core/Scene.h"

namespace ovalon {

class SceneScope {
 public:
  // Called with `owner` when the bound scene goes (the scope is unbound by then).
  using Reset = void (*)(void* owner);
  constexpr explicit SceneScope(Reset reset, void* owner = nullptr) : m_reset(reset), m_owner(owner) {}
  SceneScope(const SceneScope&) = delete;
  SceneScope& operator=(const SceneScope&) = delete;

  void BindTo(Scene* scene) {
    if (scene == m_scene) return;
    if (m_scene) m_scene->RemoveResetHook(&OnTeardown, this);
    m_scene = scene;
    if (scene) scene->AddResetHook(&OnTeardown, this);
  }
  // The active scene (none when no scene is loaded).
  void BindToActiveScene() { BindTo(SceneManager::activeScene()); }
  Scene* scene() const { return m_scene; }

 private:
  static void OnTeardown(void* self) {
    auto& scope = *static_cast<SceneScope*>(self);
    scope.m_scene = nullptr;
    scope.m_reset(scope.m_owner);
  }
  Reset m_reset;
  void* m_owner;
  Scene* m_scene = nullptr;
};

// A pointer to an installed service (not owned) that belongs to a scene: null again once that scene goes.
// It reads like the plain pointer it replaces; setting it names the scene.
//
//   static inline ScenePointer<RacerSpawner> current;
//   RacerSpawner::current.Set(this, scene());  ...  RacerSpawner::current.Clear(this);
template <class T>
class ScenePointer {
 public:
  constexpr ScenePointer() = default;
  ScenePointer(const ScenePointer&) = delete;
  ScenePointer& operator=(const ScenePointer&) = delete;

  T* get() const { return m_ptr; }
  operator T*() const { return m_ptr; }
  T* operator->() const { return m_ptr; }

  // Installs `ptr` until it is replaced or cleared, or `scene` goes (null scene: only the first two).
  void Set(T* ptr, Scene* scene) {
    m_ptr = ptr;
    m_scope.BindTo(ptr ? scene : nullptr);
  }
  // Clears it if `ptr` is the installed one.
  void Clear(const T* ptr) {
    if (m_ptr == ptr) Set(nullptr, nullptr);
  }

 private:
  static void ResetPointer(void* self) { static_cast<ScenePointer*>(self)->m_ptr = nullptr; }
  SceneScope m_scope{&ResetPointer, this};
  T* m_ptr = nullptr;
};

}  // namespace ovalon
