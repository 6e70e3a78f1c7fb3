/*
 * Posts closures to a process-wide queue and drains it, checking order, counts, thread and frame
 * behaviour. Post may be called from any thread, while tasks run inside Drain on the thread that
 * calls it. A drain takes the tasks that were waiting when it began, so work posted by a task
 * waits for the next one.
 */
#include "game/services/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace ovalon {
namespace {

class MainThreadQueueTest : public ::testing::Test {
 protected:
  // The queue is static, so leftovers from one test would run in the next and capture dead locals
  // by reference.
  void SetUp() override { MainThreadQueue::Clear(); }
  void TearDown() override { MainThreadQueue::Clear(); }
};

TEST_F(MainThreadQueueTest, RunsTasksInOrderAndDefersTasksPostedWhileDraining) {
  std::vector<int> seen;
  MainThreadQueue::Post([&] {
    seen.push_back(1);
    MainThreadQueue::Post([&] { seen.push_back(3); });
  });
  MainThreadQueue::Post([&] { seen.push_back(2); });

  EXPECT_EQ(MainThreadQueue::Drain(), 2u);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(MainThreadQueue::pending(), 1u);
  EXPECT_EQ(MainThreadQueue::Drain(), 1u);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(MainThreadQueue::Drain(), 0u);
}

TEST_F(MainThreadQueueTest, AThrowingTaskIsLoggedAndTheOthersStillRun) {
  LogCapture log;
  int ran = 0;
  MainThreadQueue::Post([] { throw std::runtime_error("broken handler"); });
  MainThreadQueue::Post([&] { ++ran; });
  // The count includes the task that threw: 2 taken, though only one raised ran.
  EXPECT_EQ(MainThreadQueue::Drain(), 2u);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(log.Contains("broken handler"));
  // The queue is still usable afterwards.
  MainThreadQueue::Post([&] { ++ran; });
  MainThreadQueue::Drain();
  EXPECT_EQ(ran, 2);
}

TEST_F(MainThreadQueueTest, TasksFromManyThreadsAllRunOnTheDrainingThread) {
  constexpr int kThreads = 8, kPerThread = 200;
  const auto mainId = std::this_thread::get_id();
  // Plain int and bool suffice because the workers only post; the tasks touch them on this thread,
  // after the joins.
  int ran = 0;
  bool allOnMain = true;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i)
        MainThreadQueue::Post([&] {
          ++ran;
          allOnMain = allOnMain && std::this_thread::get_id() == mainId;
        });
    });
  for (auto& t : threads) t.join();
  MainThreadQueue::Drain();
  EXPECT_EQ(ran, kThreads * kPerThread);
  EXPECT_TRUE(allOnMain);
}

TEST_F(MainThreadQueueTest, ADrainInsideATaskDoesNotRunTheRestEarly) {
  std::vector<int> seen;
  MainThreadQueue::Post([&] {
    seen.push_back(1);
    // The nested call reports 0 although task 2 still waits; the outer drain runs it afterwards,
    // keeping the order 1, 2.
    EXPECT_EQ(MainThreadQueue::Drain(), 0u);
  });
  MainThreadQueue::Post([&] { seen.push_back(2); });
  MainThreadQueue::Drain();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(MainThreadQueueTest, EachEngineFrameDrainsTheQueueOnce) {
  MainThreadQueue::DrainEachFrame();
  MainThreadQueue::DrainEachFrame();  // a second call changes nothing
  int ran = 0;
  MainThreadQueue::Post([&] { ++ran; });
  Engine::Frame(1.0 / 60.0);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(MainThreadQueue::pending(), 0u);
  Engine::Frame(1.0 / 60.0);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace ovalon
