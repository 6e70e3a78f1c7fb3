#pragma once
// A scene owns its game objects. Scene order (the order of every engine callback and of lookups) is the
// depth-first pre-order of the hierarchy: roots in order, children by sibling index.
//
// A scene also owns the state kept outside its objects that lives and dies with it (a manager's static
// instance pointer, the run's flags): such state registers a reset hook, a plain function and a context
// pointer, and the hook runs once when the scene is torn down (unloaded, cleared by Engine::Reset, or
// destroyed), after the last of its objects has been destroyed:
//
//   scene.AddResetHook([](void* flag) { *static_cast<bool*>(flag) = false; }, &s_running);
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace ovalon {

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return m_name; }
  // A new active object (owned by this scene), as a root or under `parent` (which must be in this scene).
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  const std::vector<GameObject*>& rootObjects() const { return m_roots; }
  int objectCount() const { return static_cast<int>(m_objects.size()); }
  // False while a scene builder runs (its objects wait for activation) and after unloading began.
  bool isLoaded() const { return m_loaded; }

  // Calls f(GameObject&) for each object in scene order; inactive objects (and their subtrees) only with
  // includeInactive. Callers must not create or destroy objects from f.
  template <class F>
  void ForEachObject(F&& f, bool includeInactive = false) const {
    for (GameObject* root : m_roots) Visit(root, f, includeInactive);
  }

  // Destroys every object now (outside a frame), then runs the reset hooks — used when the scene is unloaded.
  void DestroyAllObjects();

  // ---- Scene-scoped state ----
  using ResetHook = void (*)(void* context);
  // Adds a hook, to run at the scene's teardown, latest added first. The same hook and context twice are
  // kept once. Allocates only when the list grows past what it held before (room for 16 at first).
  void AddResetHook(ResetHook hook, void* context);
  // Takes a hook back (nothing when it is not there); allocates nothing.
  void RemoveResetHook(ResetHook hook, void* context);
  bool HasResetHook(ResetHook hook, void* context) const;
  int resetHookCount() const { return static_cast<int>(m_resetHooks.size()); }

 private:
  friend class GameObject;
  friend class Transform;
  friend class SceneManager;
  friend class Engine;
  friend void DestroyImmediate(GameObject*);
  friend void detail::DestroyObjectNow(GameObject*);
  friend void DontDestroyOnLoad(GameObject*);
  friend GameObject* Instantiate(const Template&, Transform*);
  friend GameObject* Instantiate(const Template&, Vector3, Quaternion, Transform*);

  template <class F>
  static void Visit(GameObject* go, F& f, bool includeInactive) {
    if (!includeInactive && !go->activeInHierarchy()) return;
    f(*go);
    const auto& children = go->transform()->children();
    for (size_t i = 0; i < children.size(); ++i) Visit(children[i]->gameObject(), f, includeInactive);
  }
  GameObject* NewObject(std::string name, Transform* parent, bool building);
  GameObject* Adopt(std::unique_ptr<GameObject> object);
  std::unique_ptr<GameObject> Release(GameObject* object);
  // Moves an object and its descendants into another scene (ownership and scene pointers).
  void MoveSubtree(GameObject* go, Scene* to);
  void AddRoot(GameObject* go, int index = -1);
  void RemoveRoot(GameObject* go);
  int RootIndex(const GameObject* go) const;

  std::string m_name;
  std::vector<std::unique_ptr<GameObject>> m_objects;
  std::vector<GameObject*> m_roots;
  struct ResetEntry {
    ResetHook hook;
    void* context;
  };
  std::vector<ResetEntry> m_resetHooks;
  bool m_loaded = true;
};

// ---- Lookups over every loaded scene (in load order, then scene order) ----
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false);

}  // namespace ovalon

#include "engine/core/SceneManager.h"

namespace ovalon {
template <class T>
T* FindObjectOfType(bool includeInactive) {
  for (int i = 0; i < SceneManager::sceneCount(); ++i) {
    T* found = nullptr;
    SceneManager::GetSceneAt(i)->ForEachObject(
        [&](GameObject& go) {
          if (!found) found = go.GetComponent<T>();
        },
        includeInactive);
    if (found) return found;
  }
  return nullptr;
}
template <class T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive) {
  out.clear();
  std::vector<T*> local;
  for (int i = 0; i < SceneManager::sceneCount(); ++i)
    SceneManager::GetSceneAt(i)->ForEachObject(
        [&](GameObject& go) {
          go.GetComponents(local);
          out.insert(out.end(), local.begin(), local.end());
        },
        includeInactive);
}
}  // namespace ovalon
