// Lifecycle order of components: activation, Start, Update, deactivation and destruction.
#include "CoreTestSupport.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace ovalon::test {
namespace {

using Lifecycle = CoreTest;

TEST_F(Lifecycle, ActivationThroughParentAndDeactivationOfAncestorFollowSceneOrder) {
  // The parent is switched off before it gets its components, so p1, c and p2 stay silent when
  // added. Only the sibling, on an active object, runs Awake and OnEnable at once.
  GameObject* parent = Make("parent");
  parent->SetActive(false);
  GameObject* child = Make("child", parent);
  GameObject* sibling = Make("sibling");
  parent->AddComponent<Recorder>("p1");
  child->AddComponent<Recorder>("c");
  parent->AddComponent<Recorder>("p2");
  sibling->AddComponent<Recorder>("s");
  EXPECT_EQ(Take(), (Journal{"s.Awake", "s.OnEnable"}));

  // Scene order puts an object's own components before those of its children: p2 comes ahead of c
  // although it was added after it. Each component gets Awake and OnEnable as a pair before the
  // next one is touched.
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Journal{"p1.Awake", "p1.OnEnable", "p2.Awake", "p2.OnEnable", "c.Awake", "c.OnEnable"}));

  Engine::Frame(kDt);
  // Start runs in scene order too, whatever order the components were enabled in.
  EXPECT_EQ(Take(), (Journal{"p1.Start", "p2.Start", "c.Start", "s.Start", "p1.Update", "p2.Update", "c.Update",
                             "s.Update", "p1.LateUpdate", "p2.LateUpdate", "c.LateUpdate", "s.LateUpdate"}));

  parent->SetActive(false);
  EXPECT_EQ(Take(), (Journal{"p1.OnDisable", "p2.OnDisable", "c.OnDisable"}));
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());

  // Awake only once; Start not again.
  parent->SetActive(true);
  // OnEnable has already run inside SetActive, before this frame, which is why it must be the
  // first entry. The frame's own calls follow it and are only searched for a repeated Awake or
  // Start.
  Engine::Frame(kDt);
  Journal j = Take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "p1.Awake"), 0);
  EXPECT_EQ(std::count(j.begin(), j.end(), "p1.Start"), 0);
  EXPECT_EQ(j.front(), "p1.OnEnable");

  Destroy(parent);
  EXPECT_TRUE(Take().empty());  // deferred to the end of the frame
  Engine::Frame(kDt);
  Journal end = Take();
  // Only the last six entries are compared, since the sibling's calls for this frame come before
  // them. The whole subtree is disabled before the first OnDestroy runs, so no component is
  // destroyed while another in the subtree is still enabled.
  Journal tail(end.end() - 6, end.end());
  EXPECT_EQ(tail, (Journal{"p1.OnDisable", "p2.OnDisable", "c.OnDisable", "p1.OnDestroy", "p2.OnDestroy",
                           "c.OnDestroy"}));
}

TEST_F(Lifecycle, DisabledBehaviourIsAwakeButGetsNoEnableStartOrUpdatesUntilEnabled) {
  GameObject* go = Make("go");
  go->SetActive(false);
  auto* r = go->AddComponent<Recorder>("r");
  // Disabled while its object is still inactive: activation then runs Awake, which depends on the
  // object alone, but holds back OnEnable and Start, which also need the component enabled.
  r->SetEnabled(false);
  go->SetActive(true);
  Engine::RunFrames(3, kDt);
  EXPECT_EQ(Take(), (Journal{"r.Awake"}));
  r->SetEnabled(true);
  EXPECT_EQ(Take(), (Journal{"r.OnEnable"}));
  // Start comes after the fixed steps of a frame, so a step taken in this frame cannot reach r,
  // and no FixedUpdate is expected.
  Engine::Frame(kDt);
  EXPECT_EQ(Take(), (Journal{"r.Start", "r.Update", "r.LateUpdate"}));
  r->SetEnabled(false);
  Engine::Frame(kDt);
  EXPECT_EQ(Take(), (Journal{"r.OnDisable"}));
}

// Creates a new object with a recorder from inside its own Update, once.
class Spawner : public Recorder {
 public:
  using Recorder::Recorder;
  void Update() override {
    // Recorded before spawning, so the journal shows the new object's Awake and OnEnable falling
    // inside this Update. The flag keeps later frames from adding more objects.
    Recorder::Update();
    if (!spawned) {
      spawned = true;
      gameObject()->scene()->CreateGameObject("late")->AddComponent<Recorder>("late");
    }
  }
  bool spawned = false;
};

TEST_F(Lifecycle, ObjectCreatedDuringAFrameStartsInTheNextFrameBeforeItsFirstUpdate) {
  Make("a")->AddComponent<Spawner>("a");
  Engine::Frame(kDt);
  // Awake and OnEnable of "late" run during the creating call, but its Start phase has passed for
  // this frame. Having not started, it gets no LateUpdate here either.
  EXPECT_EQ(Take(), (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "late.Awake", "late.OnEnable",
                             "a.LateUpdate"}));
  Engine::Frame(kDt);  // the clock passes 0.02: one fixed step, before "late" has started
  EXPECT_EQ(Take(), (Journal{"a.FixedUpdate", "late.Start", "a.Update", "late.Update", "a.LateUpdate",
                             "late.LateUpdate"}));
}

TEST_F(Lifecycle, FixedUpdateWaitsForStart) {
  Make("a")->AddComponent<Recorder>("a");
  Take();
  Engine::Frame(0.05);  // two fixed steps come before the start phase of this frame
  EXPECT_EQ(Take(), (Journal{"a.Start", "a.Update", "a.LateUpdate"}));
  // The clock goes from 0.05 to 0.07 and crosses one step, at 0.06. The steps at 0.02 and 0.04
  // that "a" missed are not made up for, so one FixedUpdate is expected, not three.
  Engine::Frame(0.02);
  EXPECT_EQ(Take(), (Journal{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

// Awake must see every component the template added, also those added after it.
class NeedsPartner : public Behaviour {
 public:
  void Awake() override { partnerAtAwake = GetComponent<Recorder>() != nullptr; }
  bool partnerAtAwake = false;
};

TEST_F(Lifecycle, InstantiateRunsTheBuilderBeforeAwake) {
  NeedsPartner* np = nullptr;
  GameObject* parent = Make("parent");
  GameObject* made = Instantiate(
      [&](GameObject& go) {
        go.name = "made";
        // Added ahead of the Recorder on purpose: if Awake ran straight from AddComponent, it
        // would find no partner and the flag would stay false.
        np = go.AddComponent<NeedsPartner>();
        go.AddComponent<Recorder>("r");
        go.scene()->CreateGameObject("kid", go.transform())->AddComponent<Recorder>("kid");
        // Nothing may wake while the builder runs, and that includes the child object created
        // inside it.
        EXPECT_TRUE(journal().empty());
      },
      Vector3{1, 2, 3}, Quaternion::identity(), parent->transform());
  EXPECT_TRUE(np->partnerAtAwake);
  // NeedsPartner writes no journal, so its Awake is checked by the flag alone. The child wakes
  // after its parent's components.
  EXPECT_EQ(Take(), (Journal{"r.Awake", "r.OnEnable", "kid.Awake", "kid.OnEnable"}));
  EXPECT_EQ(made->transform()->parent(), parent->transform());
  EXPECT_EQ(made->transform()->position(), (Vector3{1, 2, 3}));

  // A template may leave its object inactive.
  GameObject* dormant = Instantiate([](GameObject& go) {
    // Its Awake is still pending when the builder switches the object off, so Instantiate returns
    // with the recorder never woken.
    go.AddComponent<Recorder>("d");
    go.SetActive(false);
  });
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(dormant->activeInHierarchy());
}

// Mutates the scene from Update: destroys, deactivates and creates.
class Mutator : public Recorder {
 public:
  using Recorder::Recorder;
  void Update() override {
    Recorder::Update();
    // Each pointer is cleared once used, so the destroy and the deactivation happen in one Update
    // only. The loop below has no such guard and adds 20 objects in each Update, while the update
    // pass is still walking the scene.
    if (victim) {
      Destroy(victim);
      victim = nullptr;
    }
    if (sleeper) {
      sleeper->SetActive(false);
      sleeper = nullptr;
    }
    for (int i = 0; i < 20; ++i) gameObject()->scene()->CreateGameObject("spam")->AddComponent<Behaviour>();
  }
  GameObject* victim = nullptr;
  GameObject* sleeper = nullptr;
};

TEST_F(Lifecycle, IterationIsSafeWhenUpdateDestroysDeactivatesAndCreates) {
  auto* m = Make("m")->AddComponent<Mutator>("m");
  GameObject* victim = Make("victim");
  victim->AddComponent<Recorder>("victim");
  GameObject* sleeper = Make("sleeper");
  sleeper->AddComponent<Recorder>("sleeper");
  Engine::Frame(kDt);
  Take();
  // Set after a first frame, so that the victim and the sleeper have started. Otherwise their
  // missing Update could be put down to a missing Start. Both still get FixedUpdate, which runs
  // before the Update that changes them.
  m->victim = victim;
  m->sleeper = sleeper;
  ObjectRef<GameObject> ref(victim);
  Engine::Frame(kDt);
  // The destroyed object is skipped for the rest of the frame, the deactivated one too.
  EXPECT_EQ(Take(), (Journal{"m.FixedUpdate", "victim.FixedUpdate", "sleeper.FixedUpdate", "m.Update",
                             "sleeper.OnDisable", "m.LateUpdate", "victim.OnDisable", "victim.OnDestroy"}));
  EXPECT_EQ(ref.get(), nullptr);
  // The two are m and the sleeper, which is inactive but still counted; the victim is gone. The 40
  // come from two Updates of 20 objects each.
  EXPECT_EQ(scene()->objectCount(), 2 + 40);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObjectAndObjectRefsReadNull) {
  GameObject* go = Make("go");
  auto* r = go->AddComponent<Recorder>("r");
  auto* keep = go->AddComponent<Recorder>("keep");
  ObjectRef<Recorder> rr(r), rk(keep);
  Take();
  Destroy(r);
  EXPECT_EQ(rr.get(), r);  // still there until the end of the frame
  Engine::Frame(kDt);
  // Marked for destruction before its first frame, r never gets Start. It was awake and enabled,
  // though, so OnDisable and OnDestroy still close its life.
  EXPECT_EQ(Take(), (Journal{"keep.Start", "keep.Update", "keep.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
  EXPECT_TRUE(rr == nullptr);
  EXPECT_EQ(rk.get(), keep);
  EXPECT_EQ(go->GetComponent<Recorder>(), keep);
  {
    LogCapture log;
    Destroy(go->transform());  // refused: a transform goes with its object
    EXPECT_TRUE(log.Contains("A Transform cannot be destroyed"));
  }
  // Destruction waits for the end of a frame, so a frame must pass before the transform's survival
  // proves anything.
  Engine::Frame(kDt);
  EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
}

TEST_F(Lifecycle, DelayedDestroyCountsGameTime) {
  GameObject* go = Make("flash");
  go->AddComponent<Recorder>("f");
  ObjectRef<GameObject> ref(go);
  Destroy(go, 0.5f);
  // After 29 frames the clock is just short of 0.5 s; the single frame run after the pause carries
  // it there.
  Engine::RunFrames(29, kDt);
  EXPECT_TRUE(ref);
  Time::SetTimeScale(0.0f);
  Engine::RunFrames(100, kDt);  // paused: the delay does not run out
  EXPECT_TRUE(ref);
  Time::SetTimeScale(1.0f);
  Engine::Frame(kDt);
  EXPECT_FALSE(ref);
  // Destroyed early: the delayed destroy finds nothing to do.
  GameObject* early = Make("early");
  // Two destroys are now pending on one object. The plain one wins at the end of the next frame,
  // and the ten frames outlast the 0.1 s delay, so the late one meets an object already gone.
  Destroy(early, 0.1f);
  Destroy(early);
  Engine::RunFrames(10, kDt);
  EXPECT_EQ(Routines::activeCount(), 0);
}

TEST_F(Lifecycle, PlainComponentsAreAlwaysEnabled) {
  struct Plain : Component {
    void Update() override { ++updates; }
    int updates = 0;
  };
  auto* p = Make("go")->AddComponent<Plain>();
  EXPECT_FALSE(p->isBehaviour());
  Engine::RunFrames(2, kDt);
  // Two updates in two frames: a component that is not a Behaviour has no enabled switch to hold
  // it back, and is updated from its first frame.
  EXPECT_EQ(p->updates, 2);
  EXPECT_TRUE(p->isActiveAndEnabled());
}

TEST_F(Lifecycle, SceneUnloadDestroysItsObjects) {
  SceneManager::RegisterScene("lifecycle-a", [](Scene& s) { s.CreateGameObject("a")->AddComponent<Recorder>("a"); });
  SceneManager::RegisterScene("lifecycle-b", [](Scene& s) { s.CreateGameObject("b")->AddComponent<Recorder>("b"); });
  SceneManager::LoadScene("lifecycle-a");
  EXPECT_EQ(Take(), (Journal{"a.Awake", "a.OnEnable"}));
  GameObject* keeper = Make("keeper");
  keeper->AddComponent<Recorder>("k");
  DontDestroyOnLoad(keeper);
  Take();
  SceneManager::LoadScene("lifecycle-b");
  // Outside a frame the load is done before LoadScene returns: the old scene is torn down first,
  // then the new one is built. No entry from "k" appears, so the keeper is neither disabled nor
  // woken again by the change.
  EXPECT_EQ(Take(), (Journal{"a.OnDisable", "a.OnDestroy", "b.Awake", "b.OnEnable"}));
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "lifecycle-b");
  EXPECT_EQ(GameObject::Find("keeper"), keeper);
}

}  // namespace
}  // namespace ovalon::test
