// The frame: clocks, fixed steps catching up with the scaled clock, phase order, systems.
#include "CoreTestSupport.h"

#include "engine/core/EngineSystem.h"

namespace ovalon::test {
namespace {

using Frame = CoreTest;

struct FixedStepCase {
  double dt;
  float timeScale;
  int frames;
  int64_t expectedSteps;
  double expectedTime;
};

TEST_F(Frame, FixedStepsCatchUpWithTheScaledClock) {
  const FixedStepCase cases[] = {
      {1.0 / 60.0, 1.0f, 60, 50, 1.0},   // 60 fps: five steps every six frames, no drift after a second
      {0.02, 1.0f, 10, 10, 0.2},         // one step per frame
      {0.05, 1.0f, 2, 5, 0.1},           // several per frame
      {0.01, 0.5f, 8, 2, 0.04},          // slow motion: steps follow game time
      {1.0 / 60.0, 0.0f, 30, 0, 0.0},    // paused: none
      {1.0, 1.0f, 3, 49, 0.9999},        // a long frame is capped at 0.3333 s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("dt=" + std::to_string(c.dt) + " scale=" + std::to_string(c.timeScale));
    Engine::Reset();
    Time::SetTimeScale(c.timeScale);
    Engine::RunFrames(c.frames, c.dt);
    EXPECT_EQ(Time::fixedStepCount(), c.expectedSteps);
    EXPECT_NEAR(Time::timeAsDouble(), c.expectedTime, 1e-9);
    EXPECT_LE(Time::fixedTimeAsDouble(), Time::timeAsDouble() + 1e-9);
    EXPECT_LT(Time::timeAsDouble() - Time::fixedTimeAsDouble(), 0.02);
  }
}

TEST_F(Frame, UnscaledClockIsCappedButIgnoresTheTimeScale) {
  Time::SetTimeScale(0.25f);
  Engine::Frame(5.0);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.3333f);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.3333f * 0.25f);
  Engine::Frame(0.1);
  EXPECT_NEAR(Time::unscaledTimeAsDouble(), 0.4333, 1e-12);
  EXPECT_NEAR(Time::timeAsDouble(), 0.4333 * 0.25, 1e-12);
  EXPECT_EQ(Time::frameCount(), 2);
}

TEST_F(Frame, InterpolationFactorIsComputedInDoublePrecision) {
  // After a long run the float clocks cannot resolve a fraction of a step; the double ones can.
  Engine::RunFrames(3, 0.03);  // time 0.09, physics clock 0.08
  EXPECT_NEAR(Time::interpolationFactor(), 0.5, 1e-9);
  TimeState& t = TimeState::Get();
  t.time = 1000000.013;
  t.fixedTime = 1000000.0;
  EXPECT_NEAR(Time::interpolationFactor(), 0.65, 1e-6);
  EXPECT_EQ(Time::time(), Time::fixedTime());  // the float clocks have lost the difference
}

struct PhaseSpy : EngineSystem {
  explicit PhaseSpy(std::string n) : name(std::move(n)) {}
  void OnBeginFrame() override { Note("begin"); }
  void OnFixedStep(float dt) override {
    Note("step");
    EXPECT_FLOAT_EQ(dt, 0.02f);
  }
  void OnAfterFixedStep() override { Note("after-step"); }
  void OnUpdate(float) override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnRender() override { Note("render"); }
  void Note(const char* what) { journal().push_back(name + "." + what); }
  std::string name;
};

class FixedProbe : public Recorder {
 public:
  using Recorder::Recorder;
  void FixedUpdate() override {
    Recorder::FixedUpdate();
    EXPECT_TRUE(Time::inFixedTimeStep());
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::fixedDeltaTime());
  }
  void Update() override {
    Recorder::Update();
    EXPECT_FALSE(Time::inFixedTimeStep());
  }
};

TEST_F(Frame, PhasesRunInOrderAndSystemsByTheirOrder) {
  PhaseSpy late("b"), early("a");
  Engine::AddSystem(&late, 10);
  Engine::AddSystem(&early, -5);
  Make("x")->AddComponent<FixedProbe>("x");
  Engine::Frame(0.02);  // no fixed step for x yet: it has not started
  Take();
  Engine::Frame(0.02);
  EXPECT_EQ(Take(), (Journal{"a.begin", "b.begin", "x.FixedUpdate", "a.step", "b.step", "a.after-step",
                             "b.after-step", "x.Update", "a.update", "b.update", "x.LateUpdate", "a.late", "b.late",
                             "a.render", "b.render"}));
  Engine::RemoveSystem(&early);
  Engine::RemoveSystem(&late);
  Engine::Frame(0.02);
  EXPECT_EQ(Take(), (Journal{"x.FixedUpdate", "x.Update", "x.LateUpdate"}));
}

// Overrides only Update: the engine stops calling its empty FixedUpdate and LateUpdate, never its Update.
class UpdateOnly : public Behaviour {
 public:
  explicit UpdateOnly(std::string tag) : m_tag(std::move(tag)) {}
  void Update() override { journal().push_back(m_tag + ".Update"); }

 private:
  std::string m_tag;
};

TEST_F(Frame, HooksLeftEmptyAreDroppedWithoutChangingWhoIsCalledOrTheOrder) {
  Make("a")->AddComponent<Recorder>("a");
  auto* only = Make("b")->AddComponent<UpdateOnly>("b");
  GameObject* late = Make("c");
  late->SetActive(false);
  late->AddComponent<UpdateOnly>("c");
  Make("d")->AddComponent<Recorder>("d");
  Engine::RunFrames(3, 0.02);
  Take();
  EXPECT_EQ(only->idleHooks(), Engine::kFixedUpdateHook | Engine::kLateUpdateHook);
  Engine::Frame(0.02);
  EXPECT_EQ(Take(), (Journal{"a.FixedUpdate", "d.FixedUpdate", "a.Update", "b.Update", "d.Update", "a.LateUpdate",
                             "d.LateUpdate"}));
  // One that was inactive all along still gets its hooks once it wakes, in its place; so does a newcomer.
  late->SetActive(true);
  Make("e")->AddComponent<UpdateOnly>("e");
  Engine::Frame(0.02);
  Take();
  Engine::Frame(0.02);
  EXPECT_EQ(Take(), (Journal{"a.FixedUpdate", "d.FixedUpdate", "a.Update", "b.Update", "c.Update", "d.Update",
                             "e.Update", "a.LateUpdate", "d.LateUpdate"}));
}

// In one of the three hooks, once: wakes some behaviours and puts others to sleep.
class Waker : public Behaviour {
 public:
  enum Hook { Fixed, Frame, Late };
  Hook when = Frame;
  bool armed = false;
  std::vector<Behaviour*> wake, sleep;
  void FixedUpdate() override { Act(Fixed); }
  void Update() override { Act(Frame); }
  void LateUpdate() override { Act(Late); }

 private:
  void Act(Hook hook) {
    if (!armed || hook != when) return;
    armed = false;
    for (Behaviour* b : wake) b->SetEnabled(true);
    for (Behaviour* b : sleep) b->SetEnabled(false);
  }
};

// Most of a scene's behaviours wait disabled in pools; a pass must still reach one woken by a hook before
// it in the same pass, and pass by one woken behind it or put to sleep ahead of it.
TEST_F(Frame, BehavioursWokenOrPutToSleepDuringAPassAreCalledAsTheirPlaceInTheSceneSays) {
  struct Case {
    Waker::Hook when;
    Journal expected;
  } cases[] = {
      {Waker::Fixed,
       {"x.OnEnable", "y.OnEnable", "z.OnDisable", "y.FixedUpdate", "x.Update", "y.Update", "x.LateUpdate",
        "y.LateUpdate"}},
      {Waker::Frame,
       {"z.FixedUpdate", "x.OnEnable", "y.OnEnable", "z.OnDisable", "y.Update", "x.LateUpdate", "y.LateUpdate"}},
      {Waker::Late, {"z.FixedUpdate", "z.Update", "x.OnEnable", "y.OnEnable", "z.OnDisable", "y.LateUpdate"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "in hook " << c.when);
    Engine::Reset();
    // Scene order: x, the waker, y, z, with a crowd of sleepers around them.
    for (int i = 0; i < 20; ++i) Make("before")->AddComponent<Recorder>("before")->SetEnabled(false);
    auto* x = Make("x")->AddComponent<Recorder>("x");
    auto* waker = Make("waker")->AddComponent<Waker>();
    auto* y = Make("y")->AddComponent<Recorder>("y");
    auto* z = Make("z")->AddComponent<Recorder>("z");
    for (int i = 0; i < 20; ++i) Make("after")->AddComponent<Recorder>("after")->SetEnabled(false);
    auto* other = Make("other")->AddComponent<Waker>();
    other->SetEnabled(false);
    Engine::RunFrames(2, 0.02);  // every one has started
    x->SetEnabled(false);
    y->SetEnabled(false);
    other->SetEnabled(true);  // something else wakes meanwhile
    Engine::Frame(0.02);      // the passes have seen x and y asleep
    Take();
    waker->when = c.when;
    waker->armed = true;
    waker->wake = {x, y};
    waker->sleep = {z};
    Engine::Frame(0.02);
    EXPECT_EQ(Take(), c.expected);
    // The next frame calls every one awake, in scene order.
    Engine::Frame(0.02);
    EXPECT_EQ(Take(), (Journal{"x.FixedUpdate", "y.FixedUpdate", "x.Update", "y.Update", "x.LateUpdate",
                               "y.LateUpdate"}));
  }
}

}  // namespace
}  // namespace ovalon::test
