/*
 * Owns a scene's objects in the unordered array m_objects and lists the parentless ones, in scene
 * order, as plain pointers in m_roots. Creation takes ownership, links the object to its parent or
 * the roots, and activates it last. Teardown deactivates first, then destroys, then runs the reset
 * hooks. Each object stores its own position in m_objects, which Adopt and Release must keep
 * correct.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace ovalon {

Scene::Scene(std::string name) : m_name(std::move(name)) {}

Scene::~Scene() { DestroyAllObjects(); }

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, false);
}

GameObject* Scene::NewObject(std::string name, Transform* parent, bool building) {
  // A parent from another scene is logged and dropped, so the object is still created, as a root.
  if (parent && parent->gameObject()->scene() != this) {
    Log::Error("Object \"" + name + "\" cannot be created in scene \"" + m_name + "\" under a parent of another scene");
    parent = nullptr;
  }
  GameObject* go = Adopt(std::unique_ptr<GameObject>(new GameObject(this, std::move(name))));
  go->m_building = building;
  if (parent) {
    go->m_transform->m_parent = parent;
    parent->m_children.push_back(go->m_transform);
  } else {
    AddRoot(go);
  }
  Engine::NotifyStructureChanged();
  // Comes last, so that activation finds the object already owned by the scene and linked into the
  // hierarchy.
  go->PropagateActivation();
  return go;
}

GameObject* Scene::Adopt(std::unique_ptr<GameObject> object) {
  GameObject* go = object.get();
  go->m_scene = this;
  go->m_sceneIndex = m_objects.size();
  m_objects.push_back(std::move(object));
  return go;
}

// Removes without a search by moving the last object into the gap: with five objects, releasing
// index 1 puts object 4 there and sets its index to 1. The object must belong to this scene.
std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
  size_t index = object->m_sceneIndex;
  std::unique_ptr<GameObject> owned = std::move(m_objects[index]);
  // When the object is itself last, its slot is already empty and must not be dereferenced.
  if (index + 1 != m_objects.size()) {
    m_objects[index] = std::move(m_objects.back());
    m_objects[index]->m_sceneIndex = index;
  }
  m_objects.pop_back();
  owned->m_scene = nullptr;
  return owned;
}

// Moves ownership only; both scenes' root lists are left for the caller to update.
void Scene::MoveSubtree(GameObject* go, Scene* to) {
  std::vector<GameObject*> subtree;
  go->CollectSubtree(subtree);
  for (GameObject* o : subtree) to->Adopt(Release(o));
}

// A negative or too large index appends: with three roots, 3 goes to the end and 0 to the front.
void Scene::AddRoot(GameObject* go, int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_roots.size()) m_roots.push_back(go);
  else m_roots.insert(m_roots.begin() + index, go);
}

void Scene::RemoveRoot(GameObject* go) {
  auto it = std::find(m_roots.begin(), m_roots.end(), go);
  if (it != m_roots.end()) m_roots.erase(it);
}

int Scene::RootIndex(const GameObject* go) const {
  auto it = std::find(m_roots.begin(), m_roots.end(), go);
  return it == m_roots.end() ? -1 : static_cast<int>(it - m_roots.begin());
}

void Scene::DestroyAllObjects() {
  // First the whole scene goes inactive (OnDisable in scene order), then each root is destroyed.
  if (m_loaded && !m_roots.empty()) {
    m_loaded = false;
    // A copy, because callbacks during deactivation may change m_roots.
    std::vector<GameObject*> roots = m_roots;
    for (GameObject* root : roots)
      if (Object::IsAlive(root->handle())) root->PropagateActivation();
  }
  m_loaded = false;
  // Scene order; an object already being destroyed further up the stack is left to that call.
  while (!m_roots.empty()) {
    GameObject* root = m_roots.front();
    if (root->m_destroying) {
      // Without this removal the same root would stay in front and the loop would never end.
      RemoveRoot(root);
      continue;
    }
    detail::DestroyObjectNow(root);
  }
  while (!m_objects.empty() && !m_objects.back()->m_destroying) detail::DestroyObjectNow(m_objects.back().get());
  // Then the state that lives with the scene, latest first; a hook may add another (it runs too).
  while (!m_resetHooks.empty()) {
    // Copied and popped before the call, since the hook may add or remove entries and so move the
    // vector's storage.
    const ResetEntry entry = m_resetHooks.back();
    m_resetHooks.pop_back();
    entry.hook(entry.context);
  }
}

// A null hook or an already registered pair is ignored; the same hook with another context counts
// as a separate entry.
void Scene::AddResetHook(ResetHook hook, void* context) {
  if (!hook || HasResetHook(hook, context)) return;
  if (m_resetHooks.capacity() == 0) m_resetHooks.reserve(16);
  m_resetHooks.push_back({hook, context});
}

void Scene::RemoveResetHook(ResetHook hook, void* context) {
  auto it = std::find_if(m_resetHooks.begin(), m_resetHooks.end(),
                         [&](const ResetEntry& e) { return e.hook == hook && e.context == context; });
  if (it != m_resetHooks.end()) m_resetHooks.erase(it);
}

bool Scene::HasResetHook(ResetHook hook, void* context) const {
  return std::any_of(m_resetHooks.begin(), m_resetHooks.end(),
                     [&](const ResetEntry& e) { return e.hook == hook && e.context == context; });
}

}  // namespace ovalon
