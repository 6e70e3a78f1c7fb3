/*
 * Builds, activates, searches and destroys the objects of the hierarchy. m_activeSelf is what the
 * caller asked for; m_activeInHierarchy is the result derived from it, the parent and the scene,
 * and PropagateActivation keeps the two in step before it lets components react through
 * RefreshState. Destroy only marks and queues; the Engine later calls the detail functions, which
 * run the last hooks and free the memory. Changes to the set of components are reported to the
 * Engine, whose lists hold raw pointers until it rebuilds them.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <deque>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace ovalon {

namespace {
// Scratch lists for activation changes; one per nesting level (callbacks may activate other objects).
std::deque<std::vector<GameObject*>>& ScratchLists() {
  static auto* lists = new std::deque<std::vector<GameObject*>>();
  return *lists;
}
size_t g_scratchDepth = 0;
}  // namespace

// The Transform goes in directly instead of through Attach, so it is the first component and no
// hook runs during construction.
GameObject::GameObject(Scene* scene, std::string objectName) : name(std::move(objectName)), m_scene(scene) {
  auto t = std::make_unique<Transform>();
  t->m_gameObject = this;
  t->m_transform = t.get();
  m_transform = t.get();
  m_components.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Components go in reverse order, the Transform last.
  while (!m_components.empty()) m_components.pop_back();
}

// Reads the parent's derived flag, so a parent has to be updated before its children. A root is
// active only while its scene is loaded.
bool GameObject::ParentActive() const {
  if (Transform* p = m_transform->parent()) return p->gameObject()->m_activeInHierarchy;
  return m_scene && m_scene->isLoaded();
}

void GameObject::SetActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  PropagateActivation();
}

void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
  out.push_back(this);
  for (Transform* child : m_transform->children()) child->gameObject()->CollectSubtree(out);
}

void GameObject::PropagateActivation() {
  auto& lists = ScratchLists();
  // A nested call may grow the deque while an outer call still uses its own list; adding at the
  // end of a deque leaves references to its elements valid.
  if (g_scratchDepth == lists.size()) lists.emplace_back();
  std::vector<GameObject*>& changed = lists[g_scratchDepth++];
  changed.clear();

  // First every flag below this object, then the callbacks, so that callbacks see the final state.
  struct Walk {
    static void Run(GameObject* go, std::vector<GameObject*>& out) {
      bool want = go->m_activeSelf && !go->m_building && !go->m_destroying && go->ParentActive();
      // An unchanged flag means nothing below changes either. If A is activated and its child B
      // has m_activeSelf false, B stays inactive and B's children are not visited.
      if (want == go->m_activeInHierarchy) return;
      go->m_activeInHierarchy = want;
      out.push_back(go);
      for (Transform* child : go->m_transform->children()) Run(child->gameObject(), out);
    }
  };
  Walk::Run(this, changed);

  for (size_t i = 0; i < changed.size(); ++i) {
    GameObject* go = changed[i];
    // Walked by index because a hook may add components. RefreshState reads the current flags, so
    // an object that an earlier callback switched off again gets no OnEnable.
    for (size_t c = 0; c < go->m_components.size(); ++c) go->m_components[c]->RefreshState();
  }
  changed.clear();
  --g_scratchDepth;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->m_gameObject = this;
  raw->m_transform = m_transform;
  m_components.push_back(std::move(component));
  Engine::NotifyStructureChanged();
  // Awake and OnEnable may run inside this call, so the component is already in the list and
  // linked to its object. On an object being destroyed they are not run.
  if (!m_destroying) raw->RefreshState();
}

void GameObject::SendMessage(std::string_view message) const {
  // The size is read on each turn, so a component added by a handler receives the message too.
  for (size_t i = 0; i < m_components.size(); ++i)
    if (!m_components[i]->m_destroyed) m_components[i]->OnMessage(message);
}

void GameObject::SendMessageUpwards(std::string_view message) const {
  for (const Transform* t = m_transform; t; t = t->parent()) t->gameObject()->SendMessage(message);
}

namespace {
template <class F>
void ForEachLoaded(F&& f, bool includeInactive) {
  for (int i = 0; i < SceneManager::sceneCount(); ++i) SceneManager::GetSceneAt(i)->ForEachObject(f, includeInactive);
}
}  // namespace

GameObject* GameObject::Find(std::string_view objectName) {
  GameObject* found = nullptr;
  // The first match in scene order wins, but the walk does not stop there: each call costs a pass
  // over all active objects.
  ForEachLoaded([&](GameObject& go) { if (!found && go.name == objectName) found = &go; }, false);
  return found;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
  GameObject* found = nullptr;
  ForEachLoaded([&](GameObject& go) { if (!found && go.tag == t) found = &go; }, false);
  return found;
}

void GameObject::FindGameObjectsWithTag(std::string_view t, std::vector<GameObject*>& out) {
  out.clear();
  ForEachLoaded([&](GameObject& go) { if (go.tag == t) out.push_back(&go); }, false);
}

void GameObject::FindGameObjectsInLayer(int l, std::vector<GameObject*>& out, bool includeInactive) {
  out.clear();
  ForEachLoaded([&](GameObject& go) { if (go.layer == l) out.push_back(&go); }, includeInactive);
}

// ---- creation and destruction ----

GameObject* Instantiate(const Template& builder, Transform* parent) {
  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::sceneForNewObjects();
  GameObject* go = scene->NewObject("GameObject", parent, true);
  if (builder) builder(*go);
  // While m_building is set the object counts as inactive, so components added by the builder wake
  // only now, when the whole object is put together.
  go->m_building = false;
  go->PropagateActivation();
  return go;
}

GameObject* Instantiate(const Template& builder, Vector3 position, Quaternion rotation, Transform* parent) {
  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::sceneForNewObjects();
  GameObject* go = scene->NewObject("GameObject", parent, true);
  if (builder) builder(*go);
  // Set after the builder, so this pose replaces one the builder chose, and before activation, so
  // Awake and OnEnable already see it.
  go->transform()->SetPositionAndRotation(position, rotation);
  go->m_building = false;
  go->PropagateActivation();
  return go;
}

void Destroy(GameObject* object) {
  if (!object || object->isPendingDestroy()) return;
  std::vector<GameObject*> subtree;
  object->CollectSubtree(subtree);
  // The marks keep the engine from calling Start and the update hooks on the subtree for the rest
  // of the frame. Only the top object is queued, as its destruction takes the subtree along.
  for (GameObject* go : subtree) go->m_pendingDestroy = true;
  Engine::QueueDestroy(object);
}

void Destroy(GameObject* object, float delaySeconds) {
  if (!object) return;
  if (delaySeconds <= 0.0f) {
    Destroy(object);
    return;
  }
  // The target and the delay are parameters because a coroutine copies those into its own frame;
  // captures would be gone with the lambda once this function returns.
  auto later = [](ObjectRef<GameObject> target, float seconds) -> Routine {
    co_await WaitForSeconds(seconds);
    if (GameObject* go = target.get()) Destroy(go);
  };
  // Without an owner, no component's deactivation or destruction stops the wait.
  Routines::Start(later(ObjectRef<GameObject>(object), delaySeconds), nullptr);
}

void Destroy(Component* component) {
  if (!component || component->isPendingDestroy()) return;
  if (component == component->transform()) {
    Log::Error("A Transform cannot be destroyed on its own; destroy the object \"" + component->name() + "\"");
    return;
  }
  component->m_pendingDestroy = true;
  Engine::QueueDestroy(component);
}

void DestroyImmediate(GameObject* object) {
  if (!object) return;
  // Inside a frame the engine may be walking lists of raw component pointers, so the object is
  // queued instead of freed.
  if (Engine::inFrame()) {
    Destroy(object);
    return;
  }
  detail::DestroyObjectNow(object);
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // The whole tree moves, not just the given object, because a child stays in its parent's scene.
  GameObject* root = object->transform()->root()->gameObject();
  Scene* target = SceneManager::dontDestroyOnLoadScene();
  Scene* from = root->scene();
  if (from == target) return;
  from->RemoveRoot(root);
  from->MoveSubtree(root, target);
  target->AddRoot(root);
  Engine::NotifyStructureChanged();
}

namespace detail {

void DestroyObjectNow(GameObject* object) {
  if (object->m_destroying) return;
  std::vector<GameObject*> subtree;
  object->CollectSubtree(subtree);
  for (GameObject* go : subtree) {
    // Marked on the whole subtree before any callback: a SetActive from a hook can then no longer
    // activate these objects, and a nested destroy returns at once.
    go->m_destroying = true;
    go->m_pendingDestroy = true;
  }
  // Deactivate (OnDisable in scene order), then OnDestroy in scene order, then free.
  for (GameObject* go : subtree) go->m_activeInHierarchy = false;
  for (GameObject* go : subtree)
    for (size_t i = 0; i < go->m_components.size(); ++i) {
      Component* c = go->m_components[i].get();
      if (c->m_enabledState) {
        // Cleared before the hooks, so a RefreshState that they trigger does not run OnDisable
        // again.
        c->m_enabledState = false;
        c->OnDisable();
        c->OnDisableInternal();
      }
      c->StopAllRoutines();
    }
  for (GameObject* go : subtree)
    for (size_t i = 0; i < go->m_components.size(); ++i) {
      Component* c = go->m_components[i].get();
      if (c->m_destroyed) continue;
      c->m_destroyed = true;
      // A component that never woke gets no OnDestroy, but its engine layer is still told through
      // OnDestroyInternal.
      if (c->m_awoken) c->OnDestroy();
      c->OnDestroyInternal();
      c->StopAllRoutines();
    }
  // Unhook the subtree from the hierarchy and free it.
  Transform* t = object->m_transform;
  Scene* scene = object->m_scene;
  if (Transform* p = t->parent()) {
    auto& siblings = p->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), t));
  } else if (scene) {
    scene->RemoveRoot(object);
  }
  Engine::NotifyStructureChanged();
  // The subtree was collected parents first, so going backwards frees children before their
  // parents.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* go = *it;
    // Takes components still waiting for Start out of the engine's count of pending starts.
    for (auto& c : go->m_components) Engine::ForgetComponent(c.get());
    if (go->m_scene) go->m_scene->Release(go).reset();
  }
}

void DestroyComponentNow(Component* c) {
  if (c->m_destroyed) return;
  if (c->m_enabledState) {
    c->m_enabledState = false;
    c->OnDisable();
    c->OnDisableInternal();
  }
  // OnDisable could still start a routine, since the object may be active. Once m_destroyed is
  // set, StartRoutine refuses.
  c->StopAllRoutines();
  c->m_destroyed = true;
  if (c->m_awoken) c->OnDestroy();
  c->OnDestroyInternal();
  c->StopAllRoutines();
  Engine::ForgetComponent(c);
  GameObject* go = c->m_gameObject;
  auto& list = go->m_components;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      // Ownership moves to a local first, so the destructor runs only after the component has left
      // the list and the engine knows of the change.
      std::unique_ptr<Component> owned = std::move(*it);
      list.erase(it);
      Engine::NotifyStructureChanged();
      break;
    }
}

}  // namespace detail

}  // namespace ovalon
