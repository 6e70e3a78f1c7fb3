// A steady run allocates nothing per frame: components updating, routines waiting in every kind of
// wait, pooled objects going in and out of use (restarting their routines), lookups and weak references.
#include "CoreTestSupport.h"

#include <string>
#include <thread>

#include "engine/core/Routine.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

class Mover : public Behaviour {
 public:
  void FixedUpdate() override { transform()->Translate({0, 0, Time::deltaTime()}); }
  void Update() override {
    transform()->Rotate({0, 30.0f * Time::deltaTime(), 0});
    sum += transform()->position().z + (GetComponent<Mover>() == this ? 1.0f : 0.0f);
  }
  void LateUpdate() override { sum += transform()->TransformPoint({1, 0, 0}).x; }
  float sum = 0;
};

class Waiter : public Behaviour {
 public:
  void OnEnable() override {
    StartRoutine(Seconds());
    StartRoutine(Fixed());
    StartRoutine(Frames());
    StartRoutine(EndOfFrame());
  }
  Routine Seconds() {
    while (true) {
      co_await WaitForSeconds(0.25f);
      co_await WaitForSecondsRealtime(0.1f);
      ++ticks;
    }
  }
  Routine Fixed() {
    while (true) {
      co_await WaitForFixedUpdate();
      ++ticks;
    }
  }
  Routine Inner() {
    co_await NextFrame();
    ++ticks;
  }
  Routine Frames() {
    while (true) {
      co_await Inner();  // an awaited routine: its frame comes from the recycled pool
      co_await WaitUntil([this] { return ticks % 2 == 0 || true; });
    }
  }
  Routine EndOfFrame() {
    while (true) {
      co_await WaitForEndOfFrame();
      ++ticks;
    }
  }
  int ticks = 0;
};

// Takes pooled objects in and out of use, as the spawner does during a run.
class PoolUser : public Behaviour {
 public:
  void Update() override {
    if (++frame % 7 != 0) return;
    GameObject* go = pool[static_cast<size_t>(next++ % static_cast<int>(pool.size()))];
    go->SetActive(!go->activeSelf());
    if (ObjectRef<GameObject>(go) == nullptr) ++misses;
  }
  std::vector<GameObject*> pool;
  int frame = 0, next = 0, misses = 0;
};

using Allocations = CoreTest;

TEST(AllocationCounterTest, CountsThisThreadWhileArmedOnly) {
  std::vector<int>* before = new std::vector<int>(3);  // not armed: not counted
  AllocationCounter::Scope scope;
  delete before;
  EXPECT_EQ(scope.count(), 0);
  std::thread([] { delete new int(1); }).join();  // another thread: not counted (the thread itself is)
  int64_t afterThread = scope.count();
  auto* p = new int(2);
  std::string s(100, 'x');
  EXPECT_EQ(scope.count(), afterThread + 2);
  delete p;
}

TEST_F(Allocations, SteadyFramesAllocateNothing) {
  std::vector<Waiter*> waiters;
  for (int i = 0; i < 40; ++i) {
    GameObject* go = Make("car" + std::to_string(i));
    go->AddComponent<Mover>();
    GameObject* wheel = Make("wheel", go);
    wheel->AddComponent<Mover>();
    waiters.push_back(wheel->AddComponent<Waiter>());
  }
  auto* user = Make("spawner")->AddComponent<PoolUser>();
  for (int i = 0; i < 10; ++i) {
    GameObject* pooled = Make("pooled" + std::to_string(i));
    pooled->AddComponent<Waiter>();
    pooled->AddComponent<Mover>();
    user->pool.push_back(pooled);
  }
  Engine::RunFrames(600, kDt);  // warm-up: pools and lists reach their sizes
  int ticksBefore = waiters[0]->ticks;

  int64_t allocations;
  {
    AllocationCounter::Scope scope;
    Engine::RunFrames(600, kDt);
    allocations = scope.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_GT(waiters[0]->ticks, ticksBefore + 600);  // the routines did run
  EXPECT_EQ(user->misses, 0);
  int pooledInUse = 0;
  for (GameObject* go : user->pool) pooledInUse += go->activeSelf() ? 1 : 0;
  EXPECT_EQ(Routines::activeCount(), 4 * (40 + pooledInUse));  // parked objects hold no routines
}

}  // namespace
}  // namespace ovalon::test
