/*
 * Keeps a table of scene builders and the list of loaded scenes, and moves scenes into and out of
 * that list. Outside a frame LoadScene and UnloadScene go straight to DoLoad and DoUnload; inside
 * one they queue the request, and ProcessPending carries it out. Background loads are always
 * queued and advance one step per ProcessPending call. Everything works on one shared State, whose
 * list owns the scenes, while the active, building and kept scenes are plain pointers into it.
 */
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace ovalon {

namespace {
struct PendingLoad {
  std::string name;
  LoadSceneMode mode;
};

struct State {
  // std::less<> lets find() take a string_view without building a std::string.
  std::map<std::string, SceneBuilder, std::less<>> builders;
  std::vector<std::unique_ptr<Scene>> loaded;
  Scene* active = nullptr;
  Scene* building = nullptr;
  Scene* dontDestroy = nullptr;
  std::vector<PendingLoad> pendingLoads;
  std::vector<Scene*> pendingUnloads;
  std::vector<std::shared_ptr<AsyncOperation>> async;
  // Pairs of id and callback; ids count up from 1 and are not reused after a removal.
  std::vector<std::pair<int, std::function<void(Scene&)>>> listeners;
  int nextListener = 1;
};

// Never destroyed: scenes still loaded when the process exits are not torn down during static
// destruction (their callbacks could reach statics already gone). Call Engine::Reset() to unload them.
State& S() {
  static auto* state = new State();
  return *state;
}

}  // namespace

// Matches the scene by address against the loaded list, so a pointer that is not in it is ignored
// without being read.
void SceneManager::DoUnload(Scene* scene) {
  State& s = S();
  auto it = std::find_if(s.loaded.begin(), s.loaded.end(), [&](auto& p) { return p.get() == scene; });
  if (it == s.loaded.end()) return;
  // Sent before the objects are destroyed, so whoever is notified still finds the scene whole.
  Engine::NotifySceneUnloaded(*scene);
  scene->DestroyAllObjects();
  // Callbacks may have changed the list; find the scene again.
  it = std::find_if(s.loaded.begin(), s.loaded.end(), [&](auto& p) { return p.get() == scene; });
  // Holds the scene until the function returns, so it is freed only after the list and the
  // pointers below have let go of it.
  std::unique_ptr<Scene> owned = std::move(*it);
  s.loaded.erase(it);
  if (s.dontDestroy == scene) s.dontDestroy = nullptr;
  if (s.active == scene) {
    s.active = nullptr;
    // The first remaining scene in load order takes over, skipping the kept one: with A, the kept
    // scene and B loaded, unloading the active A makes B active.
    for (auto& p : s.loaded)
      if (p.get() != s.dontDestroy) {
        s.active = p.get();
        break;
      }
  }
}

Scene* SceneManager::DoLoad(const std::string& name, LoadSceneMode mode) {
  State& s = S();
  auto b = s.builders.find(name);
  if (b == s.builders.end()) {
    Log::Error("Scene \"" + name + "\" is not registered");
    return nullptr;
  }
  if (mode == LoadSceneMode::Single) {
    // Collected first because DoUnload erases from the list this loop walks.
    std::vector<Scene*> old;
    for (auto& p : s.loaded)
      if (p.get() != s.dontDestroy) old.push_back(p.get());
    for (Scene* sc : old) DoUnload(sc);
  }
  s.loaded.push_back(std::make_unique<Scene>(name));
  Scene* scene = s.loaded.back().get();
  scene->m_loaded = false;
  // Set before the builder runs, so code in the builder that asks for the active scene already
  // gets this one in Single mode.
  if (mode == LoadSceneMode::Single || !s.active) s.active = scene;
  // A builder may itself load a scene; the outer one is put back afterwards so that its remaining
  // objects still go into the right scene.
  Scene* outer = s.building;
  s.building = scene;
  SceneBuilder builder = b->second;  // the builder may register scenes
  builder(*scene);
  s.building = outer;
  scene->m_loaded = true;
  // A copy, since callbacks during activation may change the root list. A root that has meanwhile
  // moved to another scene is skipped.
  std::vector<GameObject*> roots = scene->rootObjects();
  for (GameObject* root : roots)
    if (root->scene() == scene) root->PropagateActivation();
  Engine::NotifyStructureChanged();
  // Also a copy: a listener added or removed by a callback counts from the next load on.
  auto listeners = s.listeners;
  for (auto& [id, l] : listeners) l(*scene);
  return scene;
}

// Registering a name again replaces its builder; scenes already loaded from it stay as they are.
void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
  S().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) { return S().builders.find(name) != S().builders.end(); }

// Runs no builder and calls no scene-loaded listeners.
Scene* SceneManager::CreateScene(std::string name) {
  State& s = S();
  s.loaded.push_back(std::make_unique<Scene>(std::move(name)));
  Scene* scene = s.loaded.back().get();
  if (!s.active) s.active = scene;
  Engine::NotifyStructureChanged();
  return scene;
}

// The name is checked here, so an unknown one is reported at the call and not at the end of the
// frame. The queue keeps its own copy of the name.
void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Log::Error("Scene \"" + std::string(name) + "\" is not registered");
    return;
  }
  if (Engine::inFrame()) S().pendingLoads.push_back({std::string(name), mode});
  else DoLoad(std::string(name), mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  op->m_name = std::string(name);
  op->m_mode = mode;
  if (!IsRegistered(name)) {
    Log::Error("Scene \"" + op->m_name + "\" is not registered");
    // An unknown name gives an operation that is already done, with a null scene. It never enters
    // the queue, so its completed callback is not called.
    op->m_done = true;
    op->m_progress = 1.0f;
    return op;
  }
  S().async.push_back(op);
  return op;
}

void SceneManager::UnloadScene(Scene* scene) {
  if (!scene) return;
  if (Engine::inFrame()) S().pendingUnloads.push_back(scene);
  else DoUnload(scene);
}

Scene* SceneManager::GetActiveScene() {
  State& s = S();
  if (!s.active) CreateScene("Untitled");
  return s.active;
}

Scene* SceneManager::activeScene() { return S().active; }

Scene* SceneManager::sceneForNewObjects() { return S().building ? S().building : GetActiveScene(); }

// Refuses the kept scene, null and any scene that is not in the list, and leaves the active scene
// unchanged then.
bool SceneManager::SetActiveScene(Scene* scene) {
  State& s = S();
  for (auto& p : s.loaded)
    if (p.get() == scene && scene != s.dontDestroy) {
      s.active = scene;
      return true;
    }
  return false;
}

int SceneManager::sceneCount() { return static_cast<int>(S().loaded.size()); }

Scene* SceneManager::GetSceneAt(int index) {
  auto& l = S().loaded;
  return index >= 0 && static_cast<size_t>(index) < l.size() ? l[static_cast<size_t>(index)].get() : nullptr;
}

Scene* SceneManager::GetSceneByName(std::string_view name) {
  for (auto& p : S().loaded)
    if (p->name() == name) return p.get();
  return nullptr;
}

// The kept scene sits in the ordinary list, so sceneCount and GetSceneAt include it, but it is
// never made active here.
Scene* SceneManager::dontDestroyOnLoadScene() {
  State& s = S();
  if (!s.dontDestroy) {
    s.loaded.push_back(std::make_unique<Scene>("DontDestroyOnLoad"));
    s.dontDestroy = s.loaded.back().get();
  }
  return s.dontDestroy;
}

int SceneManager::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
  State& s = S();
  s.listeners.emplace_back(s.nextListener, std::move(listener));
  return s.nextListener++;
}

void SceneManager::RemoveSceneLoadedListener(int id) {
  auto& l = S().listeners;
  l.erase(std::remove_if(l.begin(), l.end(), [&](auto& p) { return p.first == id; }), l.end());
}

void SceneManager::ProcessPending() {
  State& s = S();
  if (!s.pendingUnloads.empty()) {
    // Taken out of the state first, so requests queued by callbacks during the loop go into a
    // fresh list instead of the one being walked. Unloads run before loads.
    auto unloads = std::move(s.pendingUnloads);
    s.pendingUnloads.clear();
    for (Scene* sc : unloads) DoUnload(sc);
  }
  if (!s.pendingLoads.empty()) {
    auto loads = std::move(s.pendingLoads);
    s.pendingLoads.clear();
    for (auto& l : loads) DoLoad(l.name, l.mode);
  }
  if (!s.async.empty()) {
    // Background loads: the progress climbs to 0.9 over a few frames, then waits for allowSceneActivation.
    auto ops = s.async;
    for (auto& op : ops) {
      ++op->m_framesLoading;
      // Progress reads 0.3, 0.6 and 0.9 on the first three calls, so the scene can be built on the
      // third at the earliest.
      op->m_progress = std::min(0.9f, 0.3f * static_cast<float>(op->m_framesLoading));
      if (op->m_progress >= 0.9f && op->allowSceneActivation) {
        // Removed before DoLoad, whose callbacks may queue more operations; the loop itself walks
        // a copy.
        s.async.erase(std::find(s.async.begin(), s.async.end(), op));
        op->m_scene = DoLoad(op->m_name, op->m_mode);
        op->m_progress = 1.0f;
        op->m_done = true;
        if (op->completed) op->completed(*op);
      }
    }
  }
}

// The queues are emptied first so that nothing requested earlier loads afterwards. Scenes go
// newest first, the kept one included, and a scene created by a callback is picked up by the same
// loop.
void SceneManager::UnloadAll() {
  State& s = S();
  s.pendingLoads.clear();
  s.pendingUnloads.clear();
  s.async.clear();
  while (!s.loaded.empty()) DoUnload(s.loaded.back().get());
  s.active = nullptr;
  s.dontDestroy = nullptr;
}

}  // namespace ovalon
