#pragma once
// A game object: name, tag, layer, active flag, a Transform (created with it) and a list of components.
// Objects belong to a Scene; create them with Scene::CreateGameObject or Instantiate(template, parent).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Scene;
class GameObject;

// A template is a builder: Instantiate makes a fresh object, lets the builder add components and children,
// then activates it (so Awake and OnEnable see every component the builder added).
using Template = std::function<void(GameObject&)>;

// In the parent's scene, or the active scene without a parent.
GameObject* Instantiate(const Template& builder, Transform* parent = nullptr);
GameObject* Instantiate(const Template& builder, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

// A game object's layer: an int to read and assign, that counts every change made to any object's layer,
// so that caches keyed by layer (the physics' ray shortcuts) know when to look again.
class ObjectLayer {
 public:
  ObjectLayer(int value = 0) : m_value(value) {}  // NOLINT: reads and writes as an int
  ObjectLayer& operator=(int value) {
    if (value != m_value) {
      m_value = value;
      ++s_changes;
    }
    return *this;
  }
  operator int() const { return m_value; }  // NOLINT
  // Changes to any object's layer so far.
  static uint64_t changes() { return s_changes; }

 private:
  int m_value;
  static inline uint64_t s_changes = 0;
};

class GameObject : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  ObjectLayer layer = 0;  // 0..31

  ~GameObject() override;

  Transform* transform() const { return m_transform; }
  Scene* scene() const { return m_scene; }

  // Activation. Becoming active in the hierarchy runs Awake (once) and OnEnable on every component of the
  // object and its active descendants, in scene order; becoming inactive runs OnDisable and stops the
  // routines of those components.
  void SetActive(bool active);
  bool activeSelf() const { return m_activeSelf; }
  bool activeInHierarchy() const { return m_activeInHierarchy; }

  bool CompareTag(std::string_view t) const { return tag == t; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(!std::is_same_v<T, Transform>, "every object has exactly one Transform");
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  // The first component of type T (or derived), or null.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyed) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    out.clear();
    AppendComponents(out);
  }
  // Searches this object, then its descendants depth-first; inactive objects only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !m_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : m_transform->children())
      if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    AppendComponentsInChildren(out, includeInactive);
  }
  // Searches this object, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = m_transform; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }
  int componentCount() const { return static_cast<int>(m_components.size()); }
  Component* GetComponentAt(int index) const { return m_components[static_cast<size_t>(index)].get(); }

  // Delivers OnMessage(message) to every component of this object (SendMessage), or of this object and each
  // of its ancestors (SendMessageUpwards). No receiver is no error.
  void SendMessage(std::string_view message) const;
  void SendMessageUpwards(std::string_view message) const;

  // Lookups over every loaded scene, active objects only.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out);
  static void FindGameObjectsInLayer(int layer, std::vector<GameObject*>& out, bool includeInactive = false);

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  friend class Engine;
  friend class SceneManager;
  friend void detail::DestroyObjectNow(GameObject*);
  friend void detail::DestroyComponentNow(Component*);
  friend GameObject* Instantiate(const Template&, Transform*);
  friend GameObject* Instantiate(const Template&, Vector3, Quaternion, Transform*);
  friend void Destroy(GameObject*);
  GameObject(Scene* scene, std::string name);

  template <class T>
  void AppendComponents(std::vector<T*>& out) const {
    for (const auto& c : m_components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyed) out.push_back(t);
  }
  template <class T>
  void AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    AppendComponents(out);
    for (Transform* child : m_transform->children())
      child->gameObject()->AppendComponentsInChildren(out, includeInactive);
  }

  void Attach(std::unique_ptr<Component> component);
  // Recomputes activeInHierarchy below a change and runs the callbacks.
  void PropagateActivation();
  bool ParentActive() const;
  void CollectSubtree(std::vector<GameObject*>& out);

  Scene* m_scene = nullptr;
  Transform* m_transform = nullptr;
  std::vector<std::unique_ptr<Component>> m_components;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = false;
  bool m_building = false;  // Instantiate runs the template: callbacks wait until it is done
  bool m_destroying = false;
  size_t m_sceneIndex = 0;
};

// Deferred to the end of the frame: OnDisable, OnDestroy, then freed (children with their parent).
void Destroy(GameObject* object);
// After `delaySeconds` of game time (scaled), then deferred as above; nothing happens if the object is
// gone by then.
void Destroy(GameObject* object, float delaySeconds);
// A component alone (not the Transform; destroy the object for that).
void Destroy(Component* component);
// Immediately; outside a frame only (tests, tools, shutdown). Inside a frame it is the same as Destroy.
void DestroyImmediate(GameObject* object);
// Moves a root object into the scene that is never unloaded by a single-mode load.
void DontDestroyOnLoad(GameObject* object);

// ---- Component forwarding (needs GameObject complete) ----
template <class T> T* Component::GetComponent() const { return m_gameObject->GetComponent<T>(); }
template <class T> void Component::GetComponents(std::vector<T*>& out) const { m_gameObject->GetComponents(out); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
  return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> void Component::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  m_gameObject->GetComponentsInChildren(out, includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return m_gameObject->GetComponentInParent<T>(); }

}  // namespace ovalon
