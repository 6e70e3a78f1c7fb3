// Scene loading: by name, single and additive, in the background with activation held back; what goes with a
// scene when it is torn down.
#include "CoreTestSupport.h"

#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

using SceneLoading = CoreTest;

// Each builder runs when its scene is loaded, and the string given to a Recorder becomes the
// prefix of its journal entries, as in "g.Awake". The tests tell from these prefixes which scene
// an entry came from.
void RegisterTestScenes() {
  SceneManager::RegisterScene("title", [](Scene& s) { s.CreateGameObject("titleRoot")->AddComponent<Recorder>("t"); });
  SceneManager::RegisterScene("gameplay", [](Scene& s) {
    GameObject* root = s.CreateGameObject("gameplayRoot");
    root->AddComponent<Recorder>("g");
    // Objects made while a scene is being built wait for the whole scene before Awake.
    Instantiate([](GameObject& go) { go.name = "spawned"; go.AddComponent<Recorder>("spawned"); });
    EXPECT_TRUE(journal().empty() || journal().back() != "g.Awake");
  });
}

TEST_F(SceneLoading, BackgroundLoadHoldsAtPointNineUntilActivationIsAllowed) {
  RegisterTestScenes();
  SceneManager::LoadScene("title");
  // Empties the journal of what loading title left in it, so later checks see only what follows.
  Take();
  auto op = SceneManager::LoadSceneAsync("gameplay");
  // Set before the first frame runs, so there is no frame in which the load could activate by
  // itself.
  op->allowSceneActivation = false;
  bool completed = false;
  op->completed = [&](AsyncOperation&) { completed = true; };
  float last = 0;
  for (int i = 0; i < 20; ++i) {
    Engine::Frame(kDt);
    // Progress may stand still between frames but must not go back. After the twenty frames it has
    // to rest at 0.9, with title still active.
    EXPECT_GE(op->progress(), last);
    last = op->progress();
  }
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "title");
  Journal j = Take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "g.Awake"), 0);

  op->allowSceneActivation = true;
  Engine::Frame(kDt);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(completed);
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "gameplay");
  EXPECT_EQ(SceneManager::GetSceneByName("title"), nullptr);
  // Title still gets its updates in this frame, and those entries come first, so only the last six
  // are compared.
  j = Take();
  // The old scene goes at the end of the frame, then the new one wakes up, whole.
  Journal tail(j.end() - 6, j.end());
  EXPECT_EQ(tail, (Journal{"t.OnDisable", "t.OnDestroy", "g.Awake", "g.OnEnable", "spawned.Awake",
                           "spawned.OnEnable"}));
  // Instantiate was given no scene, yet the object belongs to the scene whose builder called it.
  EXPECT_EQ(GameObject::Find("spawned")->scene(), SceneManager::GetActiveScene());
}

TEST_F(SceneLoading, AdditiveLoadsKeepTheActiveSceneAndUnloadDestroys) {
  RegisterTestScenes();
  SceneManager::LoadScene("title");
  SceneManager::LoadScene("gameplay", LoadSceneMode::Additive);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "title");
  Take();
  SceneManager::UnloadScene(SceneManager::GetSceneByName("gameplay"));
  // Outside a frame the unload takes effect within the call. Every object is disabled before the
  // first one is destroyed, and both passes go in creation order.
  EXPECT_EQ(Take(), (Journal{"g.OnDisable", "spawned.OnDisable", "g.OnDestroy", "spawned.OnDestroy"}));
  EXPECT_EQ(SceneManager::sceneCount(), 1);

  LogCapture log;
  // An unknown name is only logged, and the current scene stays as it was.
  SceneManager::LoadScene("nowhere");
  EXPECT_TRUE(log.Contains("\"nowhere\" is not registered"));
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "title");
}

TEST_F(SceneLoading, LoadRequestedDuringAFrameHappensAtItsEnd) {
  RegisterTestScenes();
  SceneManager::LoadScene("title");
  struct Loader : Behaviour {
    void Update() override {
      SceneManager::LoadScene("gameplay");
      // The call merely files the request while objects are updating, so title is still active
      // right after it. The switch is visible once Frame returns.
      EXPECT_EQ(SceneManager::GetActiveScene()->name(), "title");
    }
  };
  GameObject::Find("titleRoot")->AddComponent<Loader>();
  Engine::Frame(kDt);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "gameplay");
}

// Notes the string its context points at.
void NoteHook(void* line) { journal().push_back(*static_cast<const std::string*>(line)); }

TEST_F(SceneLoading, EveryTeardownRunsTheResetHooksOnceAfterTheObjectsLatestFirst) {
  // A hook keeps only the address of its string, so static storage keeps the string valid however
  // late the hook runs.
  static std::string a = "hook.a", b = "hook.b", c = "hook.c";
  struct Way {
    const char* name;
    void (*tearDown)(Scene* title);
  } ways[] = {
      {"unloaded", [](Scene* title) { SceneManager::UnloadScene(title); }},
      {"replaced by a single load", [](Scene*) { SceneManager::LoadScene("gameplay"); }},
      {"unloaded at the end of a frame",
       [](Scene* title) {
         // The scene is unloaded from inside the Update of one of its own objects, so the frame
         // has to finish before the journal is read.
         struct Unloader : Behaviour {
           void Update() override { SceneManager::UnloadScene(scene()); }
         };
         title->rootObjects().front()->AddComponent<Unloader>();
         Engine::Frame(kDt);
       }},
      {"reset with the engine", [](Scene*) { Engine::Reset(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Starts each way from a fresh engine, so scenes and hooks of the previous way cannot add
    // entries to this one.
    Engine::Reset();
    RegisterTestScenes();
    SceneManager::LoadScene("title");
    Scene* title = SceneManager::GetActiveScene();
    title->AddResetHook(&NoteHook, &a);
    title->AddResetHook(&NoteHook, &b);
    // The repeated add must not move the hook to the end either: with a as the latest, the
    // expected order below would be a, b instead of b, a.
    title->AddResetHook(&NoteHook, &a);  // kept once
    title->AddResetHook(&NoteHook, &c);
    title->RemoveResetHook(&NoteHook, &c);
    EXPECT_EQ(title->resetHookCount(), 2);
    Take();
    way.tearDown(title);
    Journal j = Take();
    // The title scene has one recorder, so its OnDestroy marks the end of the objects. The two
    // entries right after it must be the hooks; with a single load, gameplay's entries follow
    // them.
    auto end = std::find(j.begin(), j.end(), "t.OnDestroy");
    ASSERT_NE(end, j.end());
    EXPECT_EQ(Journal(end + 1, std::min(end + 3, j.end())), (Journal{"hook.b", "hook.a"}));
    // Counted over the whole journal, which also catches a hook that ran before the objects went
    // or a second time later.
    EXPECT_EQ(std::count(j.begin(), j.end(), "hook.a"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "hook.c"), 0);
  }
}

TEST_F(SceneLoading, AddingAHookAgainOrTakingOneBackAllocatesNothing) {
  Scene* s = scene();
  static std::string a = "a", b = "b";
  void* ca = &a;
  void* cb = &b;
  // Added before counting starts, so room made for the first hook is not counted. Inside the loop
  // the second hook comes and goes a hundred times and must fit without an allocation.
  s->AddResetHook(&NoteHook, ca);
  int64_t allocations;
  {
    AllocationCounter::Scope counting;
    for (int i = 0; i < 100; ++i) {
      s->AddResetHook(&NoteHook, ca);
      s->AddResetHook(&NoteHook, cb);
      s->RemoveResetHook(&NoteHook, cb);
    }
    // Read before the scope closes and checked after it, so the assertion's own work is not
    // counted.
    allocations = counting.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(s->HasResetHook(&NoteHook, ca));
  EXPECT_FALSE(s->HasResetHook(&NoteHook, cb));
}

}  // namespace
}  // namespace ovalon::test
