// The run's event hub: listeners hear each event once, in their tiers' order; a listener that joins or leaves
// inside a callback is safe; reporting allocates nothing, with or without listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/events/RunEvents.h"
#include "support/AllocationCounter.h"

namespace ovalon {
namespace {

// Checks the static event hub by registering listeners, reporting events and comparing what was
// heard with an expected list. Listeners in a test write to one shared list, so it shows the order
// across listeners as well as what each one heard. The hub outlives each test, so every test
// leaves it with no listeners, or the next one would start with strangers in the table.
struct Heard {
  std::vector<std::string> names;
};

// Notes its name for every lap; on a lap it may report another event, or make another listener join or
// leave.
struct Listener : RunEventListener {
  Listener(Heard& heard, std::string name) : heard(heard), name(std::move(name)) {}
  void On(const LapCompleted& e) override {
    // Noted before the actions below, so a listener that removes itself still shows the lap it was
    // handling.
    heard.names.push_back(name + ":lap" + std::to_string(e.lap));
    if (reportBonus) RunEvents::Report(BonusScored{"Lap", 10});
    if (leaving) RunEvents::Unsubscribe(leaving);
    if (joining) RunEvents::Subscribe(joining);
  }
  void On(const BonusScored&) override { heard.names.push_back(name + ":bonus"); }
  Heard& heard;
  std::string name;
  bool reportBonus = false;
  // Null means no action. Otherwise every lap repeats the action until the test clears the
  // pointer.
  RunEventListener* leaving = nullptr;
  RunEventListener* joining = nullptr;
};

TEST(RunEventHub, ObserversThenEarlyThenNormalListenersEachInTheirOrderOfSubscription) {
  Heard heard;
  Listener deal(heard, "deal"), score(heard, "score"), log(heard, "log"), stats(heard, "stats");
  score.reportBonus = true;
  ASSERT_TRUE(RunEvents::Subscribe(&deal));
  ASSERT_TRUE(RunEvents::Subscribe(&score, RunEvents::Order::Early));
  ASSERT_TRUE(RunEvents::Subscribe(&log, RunEvents::Order::Observer));
  ASSERT_TRUE(RunEvents::Subscribe(&stats));
  EXPECT_TRUE(RunEvents::Subscribe(&stats));  // twice changes nothing
  EXPECT_EQ(RunEvents::listenerCount(), 4);
  // Table order is log, score, deal, stats. The score's nested report runs through all four before
  // returning, so deal and stats hear the bonus ahead of the lap that caused it.
  RunEvents::Report(LapCompleted{2, 2});
  // The bonus the score reports inside its callback reaches everyone before the lap reaches the others.
  const std::vector<std::string> expected = {"log:lap2",   "score:lap2", "log:bonus",  "score:bonus",
                                             "deal:bonus", "stats:bonus", "deal:lap2", "stats:lap2"};
  EXPECT_EQ(heard.names, expected);
  RunEvents::Unsubscribe(&deal);
  RunEvents::Unsubscribe(&score);
  RunEvents::Unsubscribe(&log);
  RunEvents::Unsubscribe(&stats);
  EXPECT_EQ(RunEvents::listenerCount(), 0);
}

TEST(RunEventHub, ListenersJoiningOrLeavingInsideACallbackAreSafe) {
  struct Case {
    const char* name;
    bool leaveSelf, leaveNext, joinNew, destroyNext;
    // What is heard in lap 1, when the change happens, and in lap 2, after it. A listener that
    // joins during lap 1 is first heard in lap 2, while one removed before its turn misses lap 1
    // too.
    std::vector<std::string> first, second;
  } cases[] = {
      {"leaves itself", true, false, false, false, {"a:lap1", "b:lap1"}, {"b:lap2"}},
      {"makes the next leave", false, true, false, false, {"a:lap1"}, {"a:lap2"}},
      {"makes a new one join", false, false, true, false, {"a:lap1", "b:lap1"}, {"a:lap2", "b:lap2", "c:lap2"}},
      {"the next is destroyed", false, false, false, true, {"a:lap1"}, {"a:lap2"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Heard heard;
    Listener a(heard, "a"), c3(heard, "c");
    // On the heap, so that the destroyer can delete it in the middle of a report.
    auto* b = new Listener(heard, "b");
    RunEvents::Subscribe(&a);
    RunEvents::Subscribe(b);
    if (c.leaveSelf) a.leaving = &a;
    if (c.leaveNext) a.leaving = b;
    if (c.joinNew) a.joining = &c3;
    // A listener that goes away leaves the hub on its own.
    struct Destroyer : RunEventListener {
      // Points at the test's own variable, so clearing it makes the second lap's delete and the
      // final one harmless.
      Listener** victim = nullptr;
      void On(const LapCompleted&) override {
        delete *victim;
        *victim = nullptr;
      }
    } destroyer;
    if (c.destroyNext) {
      // Rebuilds the order from a, b to destroyer, a, b. The destroyer must run before b for b to
      // be gone while its turn is still ahead.
      RunEvents::Unsubscribe(&a);
      RunEvents::Subscribe(&destroyer);
      RunEvents::Subscribe(&a);
      RunEvents::Unsubscribe(b);
      RunEvents::Subscribe(b);
      destroyer.victim = &b;
      heard.names.clear();
    }
    RunEvents::Report(LapCompleted{1, 1});
    EXPECT_EQ(heard.names, c.first);
    // Lap 2 must show only the lasting effect of lap 1, not a repeated action.
    a.leaving = nullptr;
    a.joining = nullptr;
    heard.names.clear();
    RunEvents::Report(LapCompleted{2, 2});
    EXPECT_EQ(heard.names, c.second);
    RunEvents::Unsubscribe(&a);
    RunEvents::Unsubscribe(&c3);
    RunEvents::Unsubscribe(&destroyer);
    delete b;
    EXPECT_EQ(RunEvents::listenerCount(), 0);
  }
}

TEST(RunEventHub, AFullTableRefusesTheNextListener) {
  Heard heard;
  std::vector<std::unique_ptr<Listener>> listeners;
  for (int i = 0; i < RunEvents::kMaxListeners; ++i) {
    listeners.push_back(std::make_unique<Listener>(heard, "l"));
    ASSERT_TRUE(RunEvents::Subscribe(listeners.back().get()));
  }
  Listener extra(heard, "extra");
  EXPECT_FALSE(RunEvents::Subscribe(&extra));
  RunEvents::Report(LapCompleted{1, 1});
  // One entry per accepted listener, so the refused one heard nothing.
  EXPECT_EQ(heard.names.size(), static_cast<size_t>(RunEvents::kMaxListeners));
  // Destroying the listeners is what empties the hub here; none is unsubscribed by hand.
  listeners.clear();
  EXPECT_EQ(RunEvents::listenerCount(), 0);
}

TEST(RunEventHub, ReportingAllocatesNothing) {
  struct Quiet : RunEventListener {
    int laps = 0;
    void On(const LapCompleted&) override { ++laps; }
  } quiet;
  // Built before counting starts, and too long for a string's inline buffer, so copying it into a
  // new string would be counted.
  const std::string longName(100, 'x');
  for (bool listening : {false, true}) {
    // Subscribed before the scope opens, so only reporting is measured.
    if (listening) RunEvents::Subscribe(&quiet);
    test::AllocationCounter::Scope scope;
    for (int i = 0; i < 100; ++i) {
      RunEvents::Report(LapCompleted{i, i});
      RunEvents::Report(BonusScored{longName, 20});
      RunEvents::Report(PlayerWrecked{"health"});
    }
    EXPECT_EQ(scope.count(), 0) << listening;
  }
  // Only the second pass has a listener, hence 100 laps and not 200.
  EXPECT_EQ(quiet.laps, 100);
  RunEvents::Unsubscribe(&quiet);
}

}  // namespace
}  // namespace ovalon
