#include "engine/core/Engine.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace ovalon {

namespace {
struct SystemEntry {
  EngineSystem* system;
  int order;
};

struct State {
  std::vector<SystemEntry> systems;
  bool systemsDirty = false;
  bool inFrame = false;
  bool watched = true;
  int fixedSteps = 0;
  uint64_t structureVersion = 1;
  uint64_t builtVersion = 0;
  std::vector<Component*> components;  // every component but transforms, scene order
  // The components each hook is called on (those not known to leave it empty), in scene order.
  std::vector<Component*> fixedUpdates, updates, lateUpdates;
  bool hooksDirty = true;
  // Components enabled so far (only ever counts up).
  uint64_t enables = 0;
  std::vector<Component*> starting;  // scratch of the start phase
  int pendingStarts = 0;
  std::vector<ObjectHandle> destroys;
};

// Never destroyed, like the rest of the object model's process-wide state (see SceneManager).
State& S() {
  static auto* state = new State();
  return *state;
}

constexpr double kClockTolerance = 1e-9;

void RebuildIfNeeded() {
  State& s = S();
  if (s.builtVersion != s.structureVersion) {
    s.builtVersion = s.structureVersion;
    s.components.clear();
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
      SceneManager::GetSceneAt(i)->ForEachObject(
          [&](GameObject& go) {
            for (int c = 0; c < go.componentCount(); ++c) {
              Component* comp = go.GetComponentAt(c);
              if (comp != go.transform()) s.components.push_back(comp);
            }
          },
          true);
    s.hooksDirty = true;
  }
}

// Only between hook passes: a pass walks its list by index.
void RebuildHookListsIfNeeded() {
  RebuildIfNeeded();
  State& s = S();
  if (!s.hooksDirty) return;
  s.hooksDirty = false;
  s.fixedUpdates.clear();
  s.updates.clear();
  s.lateUpdates.clear();
  for (Component* c : s.components) {
    if (!(c->idleHooks() & Engine::kFixedUpdateHook)) s.fixedUpdates.push_back(c);
    if (!(c->idleHooks() & Engine::kUpdateHook)) s.updates.push_back(c);
    if (!(c->idleHooks() & Engine::kLateUpdateHook)) s.lateUpdates.push_back(c);
  }
}

template <class F>
void ForEachSystem(F&& f) {
  auto& systems = S().systems;
  for (size_t i = 0; i < systems.size(); ++i)
    if (systems[i].system) f(*systems[i].system);
}

void CompactSystems() {
  State& s = S();
  if (!s.systemsDirty) return;
  s.systems.erase(std::remove_if(s.systems.begin(), s.systems.end(), [](auto& e) { return !e.system; }),
                  s.systems.end());
  s.systemsDirty = false;
}
}  // namespace

namespace {
bool Callable(const Component* c) {
  return c->isActiveAndEnabled() && c->hasStarted() && !c->gameObject()->isPendingDestroy() && !c->isPendingDestroy();
}

// The enabled part of a hook list: most of a scene's components wait disabled in pools, and a pass need not
// look at them while nothing has been enabled since the part was taken.
struct LiveList {
  std::vector<Component*> components;
  std::vector<size_t> at;  // each one's place in the whole list
  const std::vector<Component*>* from = nullptr;
  size_t fromSize = 0;
  uint64_t hookLists = 0;  // which build of the hook lists it was taken from
  uint64_t enables = 0;    // State::enables when it was taken
};
uint64_t g_hookListBuilds = 0;

// Calls one hook on every started, enabled component in scene order. Components added, or found to leave
// the hook empty, during the pass change the next pass's list.
void CallComponents(void (Component::*hook)(), std::vector<Component*> State::*which, LiveList& live) {
  if (S().hooksDirty || S().builtVersion != S().structureVersion) {
    RebuildHookListsIfNeeded();
    ++g_hookListBuilds;
  }
  State& s = S();
  const std::vector<Component*>& list = s.*which;
  // The hook lists change only between passes, so a pass may keep its own view of one.
  if (live.from != &list || live.hookLists != g_hookListBuilds || live.fromSize != list.size() ||
      live.enables != s.enables) {
    live.components.clear();
    live.at.clear();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->isActiveAndEnabled()) {
        live.components.push_back(list[i]);
        live.at.push_back(i);
      }
    live.from = &list;
    live.fromSize = list.size();
    live.hookLists = g_hookListBuilds;
    live.enables = s.enables;
  }
  // Left out are components that were disabled when the view was taken and have not been enabled since: the
  // whole list would pass them by too. Once a hook enables anything, the rest of the pass walks the whole list.
  for (size_t k = 0; k < live.components.size(); ++k) {
    Component* c = live.components[k];
    if (!Callable(c)) continue;
    (c->*hook)();
    if (s.enables != live.enables) {
      for (size_t i = live.at[k] + 1; i < list.size(); ++i)
        if (Callable(list[i])) (list[i]->*hook)();
      return;
    }
  }
}
LiveList g_liveFixedUpdates, g_liveUpdates, g_liveLateUpdates;
}  // namespace

void Engine::Frame(double unscaledDt) {
  State& s = S();
  if (s.inFrame) {
    Log::Error("Engine::Frame was called from inside a frame");
    return;
  }
  s.inFrame = true;
  // An error that escapes the frame (a damaged asset read in a callback) leaves it closed.
  struct Leave {
    State& s;
    ~Leave() { s.inFrame = false; }
  } leave{s};
  TimeState& t = TimeState::Get();
  ++t.frameCount;
  ForEachSystem([](EngineSystem& sys) { sys.OnBeginFrame(); });

  double udt = std::clamp(unscaledDt, 0.0, t.maximumDeltaTime);
  double dt = udt * t.timeScale;
  t.unscaledDeltaTime = udt;
  t.deltaTime = dt;
  t.unscaledTime += udt;
  t.time += dt;

  // Fixed steps catch up with the scaled clock.
  s.fixedSteps = 0;
  const float step = static_cast<float>(t.fixedDeltaTime);
  while (t.fixedTime + t.fixedDeltaTime <= t.time + kClockTolerance) {
    t.fixedTime += t.fixedDeltaTime;
    t.fixedUnscaledTime = t.unscaledTime;
    ++t.fixedStepCount;
    t.inFixedStep = true;
    CallComponents(&Component::FixedUpdate, &State::fixedUpdates, g_liveFixedUpdates);
    ForEachSystem([&](EngineSystem& sys) { sys.OnFixedStep(step); });
    ForEachSystem([](EngineSystem& sys) { sys.OnAfterFixedStep(); });
    Routines::ResumeFixedUpdateWaits();
    t.inFixedStep = false;
    ++s.fixedSteps;
  }

  // Start, in scene order, for everything enabled before this point (later arrivals wait a frame).
  if (s.pendingStarts > 0) {
    RebuildIfNeeded();
    s.starting.clear();
    for (Component* c : s.components)
      if (c->m_startQueued) s.starting.push_back(c);
    for (Component* c : s.starting) {
      c->m_startQueued = false;
      --s.pendingStarts;
    }
    for (size_t i = 0; i < s.starting.size(); ++i) {
      Component* c = s.starting[i];
      if (c && c->m_enabledState && !c->m_started && !c->isPendingDestroy() && !c->m_gameObject->isPendingDestroy()) {
        c->m_started = true;
        c->Start();
      }
    }
    s.starting.clear();
  }

  CallComponents(&Component::Update, &State::updates, g_liveUpdates);
  const float fdt = static_cast<float>(dt);
  ForEachSystem([&](EngineSystem& sys) { sys.OnUpdate(fdt); });
  Routines::ResumeFrameWaits();
  CallComponents(&Component::LateUpdate, &State::lateUpdates, g_liveLateUpdates);
  ForEachSystem([](EngineSystem& sys) { sys.OnLateUpdate(); });
  ForEachSystem([](EngineSystem& sys) { sys.OnRender(); });
  Routines::ResumeEndOfFrameWaits();

  ProcessDestroys();
  SceneManager::ProcessPending();
  ProcessDestroys();
  CompactSystems();
  s.inFrame = false;
  Routines::RethrowAssetFailure();
}

void Engine::RunFrames(int count, double dt) {
  for (int i = 0; i < count; ++i) Frame(dt);
}

void Engine::AddSystem(EngineSystem* system, int order) {
  if (!system) return;
  auto& systems = S().systems;
  for (auto& e : systems)
    if (e.system == system) return;
  auto at = std::upper_bound(systems.begin(), systems.end(), order,
                             [](int o, const SystemEntry& e) { return o < e.order; });
  systems.insert(at, {system, order});
}

void Engine::RemoveSystem(EngineSystem* system) {
  State& s = S();
  for (auto& e : s.systems)
    if (e.system == system) {
      e.system = nullptr;
      s.systemsDirty = true;
    }
  if (!s.inFrame) CompactSystems();
}

namespace {
template <class F>
void ForEachActiveComponent(F&& f) {
  RebuildIfNeeded();
  std::vector<Component*> list = S().components;  // callbacks may change the scene
  for (Component* c : list)
    if (Object::IsAlive(c->handle()) && c->isActiveAndEnabled()) f(*c);
}
}  // namespace

void Engine::SendApplicationPause(bool paused) {
  ForEachActiveComponent([&](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::SendApplicationQuit() {
  ForEachActiveComponent([](Component& c) { c.OnApplicationQuit(); });
}

void Engine::Reset() {
  State& s = S();
  if (s.inFrame) {
    Log::Error("Engine::Reset was called from inside a frame");
    return;
  }
  SceneManager::UnloadAll();
  Routines::StopEverything();
  s.starting.clear();
  s.pendingStarts = 0;
  s.destroys.clear();
  s.components.clear();
  s.fixedUpdates.clear();
  s.updates.clear();
  s.lateUpdates.clear();
  s.hooksDirty = true;
  s.builtVersion = 0;
  ++s.structureVersion;
  s.fixedSteps = 0;
  TimeState::Get().Reset();
  ForEachSystem([](EngineSystem& sys) { sys.OnReset(); });
}

bool Engine::inFrame() { return S().inFrame; }
int Engine::fixedStepsThisFrame() { return S().fixedSteps; }

void Engine::SetWatched(bool watched) { S().watched = watched; }
bool Engine::watched() { return S().watched; }

void Engine::NotifyStructureChanged() { ++S().structureVersion; }

void Engine::NotifyIdleHook(Component* component, uint8_t hook) {
  if (component->m_idleHooks & hook) return;
  component->m_idleHooks |= hook;
  S().hooksDirty = true;
}

void Engine::NotifyEnabled() { ++S().enables; }

void Engine::QueueStart(Component* component) {
  component->m_startQueued = true;
  ++S().pendingStarts;
}

void Engine::ForgetComponent(Component* component) {
  if (!component->m_startQueued) return;
  component->m_startQueued = false;
  --S().pendingStarts;
  auto& starting = S().starting;
  for (Component*& c : starting)
    if (c == component) c = nullptr;
}

void Engine::QueueDestroy(Object* object) { S().destroys.push_back(object->handle()); }

void Engine::ProcessDestroys() {
  auto& queue = S().destroys;
  // Callbacks may destroy more; those are handled in the same pass.
  for (size_t i = 0; i < queue.size(); ++i) {
    Object* o = Object::FromHandle(queue[i]);
    if (!o) continue;
    if (auto* go = dynamic_cast<GameObject*>(o)) detail::DestroyObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(o)) detail::DestroyComponentNow(c);
  }
  queue.clear();
}

void Engine::NotifySceneUnloaded(Scene& scene) {
  ForEachSystem([&](EngineSystem& sys) { sys.OnSceneUnloaded(scene); });
}

}  // namespace ovalon
