// Routines: the waits, stopping, and awaiting another routine.
#include "CoreTestSupport.h"

#include "engine/core/EngineSystem.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"

#include <stdexcept>

namespace ovalon::test {
namespace {

class Host : public Behaviour {};

// Writes into the journal when it dies with the coroutine frame that holds it.
struct FrameGuard {
  std::string name;
  ~FrameGuard() { journal().push_back(name + ".frame-freed"); }
};

// Notes each physics step and each render into the journal.
struct StepSpy : EngineSystem {
  void OnFixedStep(float) override { journal().push_back("physics"); }
  void OnRender() override { journal().push_back("render"); }
};

class Routines_ : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    host = Make("host")->AddComponent<Host>();
  }
  void TearDown() override {
    Engine::RemoveSystem(&spy);
    CoreTest::TearDown();
  }
  // Frames until the journal holds `line`; returns the number of frames, or -1.
  int FramesUntil(const std::string& line, double dt = kDt, int limit = 1000) {
    for (int i = 1; i <= limit; ++i) {
      Engine::Frame(dt);
      for (auto& l : journal())
        if (l == line) return i;
    }
    return -1;
  }
  Host* host = nullptr;
  StepSpy spy;
};

Routine Timed(std::string name, float seconds, bool realtime) {
  if (realtime) co_await WaitForSecondsRealtime(seconds);
  else co_await WaitForSeconds(seconds);
  journal().push_back(name);
}

TEST_F(Routines_, ScaledWaitsStandStillAtTimeScaleZeroRealtimeWaitsDoNot) {
  host->StartRoutine(Timed("scaled", 0.5f, false));
  host->StartRoutine(Timed("real", 0.5f, true));
  Time::SetTimeScale(0.0f);
  EXPECT_EQ(FramesUntil("real"), 30);
  Engine::RunFrames(100, kDt);
  EXPECT_EQ(Take(), Journal{"real"});
  Time::SetTimeScale(2.0f);
  EXPECT_EQ(FramesUntil("scaled"), 15);  // 0.5 s of game time at double speed
}

TEST_F(Routines_, RunsAtOnceUpToTheFirstWaitAndNextFrameResumesInTheNextFrame) {
  host->StartRoutine([]() -> Routine {
    journal().push_back("began@" + std::to_string(Time::frameCount()));
    co_await NextFrame();
    journal().push_back("resumed@" + std::to_string(Time::frameCount()));
  }());
  EXPECT_EQ(Take(), Journal{"began@0"});
  Engine::Frame(kDt);
  EXPECT_EQ(Take(), Journal{"resumed@1"});
}

TEST_F(Routines_, FixedUpdateWaitResumesAfterThePhysicsStepAndEndOfFrameAfterRendering) {
  Engine::AddSystem(&spy);
  host->StartRoutine([]() -> Routine {
    co_await WaitForFixedUpdate();
    journal().push_back("after-fixed");
    co_await WaitForEndOfFrame();
    journal().push_back("after-render");
  }());
  Engine::Frame(0.01);  // no fixed step yet: nothing to resume
  EXPECT_EQ(Take(), Journal{"render"});
  Engine::Frame(0.01);
  EXPECT_EQ(Take(), (Journal{"physics", "after-fixed", "render", "after-render"}));
}

Routine Forever(std::string name) {
  FrameGuard guard{name};
  while (true) co_await WaitForSeconds(0.1f);
}

TEST_F(Routines_, StopsWithTheOwnersDeactivationOrDestructionAndFreesTheFrame) {
  GameObject* other = Make("other");
  Host* second = other->AddComponent<Host>();
  Host* third = Make("third")->AddComponent<Host>();
  host->StartRoutine(Forever("deactivated"));
  second->StartRoutine(Forever("destroyed"));
  third->StartRoutine(Forever("component-destroyed"));
  third->StartRoutine(Forever("kept"));  // goes with the component too
  Host* survivor = Make("survivor")->AddComponent<Host>();
  survivor->StartRoutine(Forever("survivor"));
  Engine::RunFrames(5, kDt);
  EXPECT_EQ(Routines::activeCount(), 5);

  host->gameObject()->SetActive(false);
  EXPECT_EQ(Take(), Journal{"deactivated.frame-freed"});
  Destroy(other);
  Destroy(third);
  Engine::Frame(kDt);
  EXPECT_EQ(Take(), (Journal{"destroyed.frame-freed", "component-destroyed.frame-freed", "kept.frame-freed"}));
  EXPECT_EQ(Routines::activeCount(), 1);
  // Reactivating does not bring a stopped routine back.
  host->gameObject()->SetActive(true);
  Engine::RunFrames(5, kDt);
  EXPECT_EQ(Routines::activeCount(), 1);
}

TEST_F(Routines_, StopRoutineStopsExactlyThatOne) {
  RoutineHandle a = host->StartRoutine(Forever("a"));
  RoutineHandle b = host->StartRoutine(Forever("b"));
  RoutineHandle c = host->StartRoutine(Forever("c"));
  host->StopRoutine(b);
  EXPECT_EQ(Take(), Journal{"b.frame-freed"});
  EXPECT_TRUE(Routines::IsRunning(a));
  EXPECT_FALSE(Routines::IsRunning(b));
  EXPECT_TRUE(Routines::IsRunning(c));
  // A stale handle whose slot has been reused stops nothing.
  RoutineHandle d = host->StartRoutine(Forever("d"));
  host->StopRoutine(b);
  EXPECT_TRUE(Routines::IsRunning(d));
  host->StopAllRoutines();
  EXPECT_EQ(Routines::activeCount(), 0);
}

Routine Child(int& progress) {
  FrameGuard guard{"child"};
  journal().push_back("child-begins");
  co_await WaitForSeconds(0.1f);
  ++progress;
  journal().push_back("child-ends");
}

Routine Parent(int& progress) {
  journal().push_back("parent-begins");
  co_await Child(progress);
  journal().push_back("parent-resumes-" + std::to_string(progress));
  co_await WaitForSeconds(0.1f);
  journal().push_back("parent-ends");
}

TEST_F(Routines_, AwaitingAnotherRoutineResumesWhenItHasFinished) {
  int progress = 0;
  RoutineHandle h = host->StartRoutine(Parent(progress));
  EXPECT_EQ(Take(), (Journal{"parent-begins", "child-begins"}));
  EXPECT_GE(FramesUntil("parent-ends"), 1);
  EXPECT_EQ(Take(), (Journal{"child-ends", "child.frame-freed", "parent-resumes-1", "parent-ends"}));
  EXPECT_FALSE(Routines::IsRunning(h));

  // Stopping the outer routine while the inner one waits frees both.
  host->StartRoutine(Parent(progress));
  RoutineHandle second = host->StartRoutine(Parent(progress));
  Take();
  host->StopRoutine(second);
  EXPECT_EQ(Take(), Journal{"child.frame-freed"});
  EXPECT_EQ(Routines::activeCount(), 1);
}

TEST_F(Routines_, WaitUntilChecksOncePerFrameAfterUpdate) {
  int counter = 0;
  struct Counter : Behaviour {
    int* value;
    void Update() override { ++*value; }
  };
  Make("counter")->AddComponent<Counter>()->value = &counter;
  host->StartRoutine([](int& c) -> Routine {
    co_await WaitUntil([&c] { return c >= 3; });
    journal().push_back("seen-" + std::to_string(c));
  }(counter));
  EXPECT_EQ(FramesUntil("seen-3"), 3);
}

TEST_F(Routines_, ARoutineMayDeactivateItsOwnObject) {
  host->StartRoutine([](GameObject* self) -> Routine {
    FrameGuard guard{"self"};
    co_await NextFrame();
    self->SetActive(false);
    journal().push_back("still-running");
    co_await NextFrame();
    journal().push_back("never");
  }(host->gameObject()));
  Engine::RunFrames(3, kDt);
  EXPECT_EQ(Take(), (Journal{"still-running", "self.frame-freed"}));
  EXPECT_EQ(Routines::activeCount(), 0);
}

TEST_F(Routines_, InactiveObjectsStartNoRoutine) {
  host->gameObject()->SetActive(false);
  LogCapture log;
  RoutineHandle h = host->StartRoutine(Forever("x"));
  EXPECT_FALSE(h.valid());
  EXPECT_TRUE(log.Contains("inactive"));
  EXPECT_EQ(Routines::activeCount(), 0);  // the unstarted frame is freed (ASan would report a leak)
}

// A damaged data asset met in a routine (a lazily read catalogue) stops the program as it would anywhere
// else: the frame throws it once its work is done. Other errors end only their routine, with a log line.
TEST_F(Routines_, ADamagedAssetMetInARoutineIsThrownFromTheFrame) {
  host->StartRoutine([]() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("a routine's own trouble");
  }());
  host->StartRoutine([]() -> Routine {
    co_await NextFrame();
    co_await NextFrame();
    journal().push_back("reading");
    throw AssetError("assets/roster.json: cars[0].year: must be a whole number");
  }());
  LogCapture log;
  Engine::Frame(kDt);
  EXPECT_TRUE(log.Contains("a routine's own trouble"));
  try {
    Engine::Frame(kDt);
    ADD_FAILURE() << "the frame went on";
  } catch (const AssetError& e) {
    EXPECT_STREQ(e.what(), "assets/roster.json: cars[0].year: must be a whole number");
  }
  EXPECT_EQ(Take(), Journal{"reading"});
  EXPECT_FALSE(Engine::inFrame());
  Engine::Frame(kDt);  // thrown once
  EXPECT_EQ(Routines::activeCount(), 0);
}

}  // namespace
}  // namespace ovalon::test
