// The queue sources keep their events in between two frames: the order they came in, a bounded room
// with a count of what did not fit, consecutive moves kept or collapsed, and no allocation once made.
#include "engine/input/InputQueue.h"
#include "support/InputRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AllocationCounter.h"

namespace ovalon {
namespace {

using Log = std::vector<std::string>;

using Recorder = test::InputRecorder;

// Counts without allocating, for the allocation check.
class Counter : public InputEvents {
 public:
  int n = 0;
  void KeyDown(Key) override { ++n; }
  void KeyUp(Key) override { ++n; }
  void PointerDown(int, Vector2) override { ++n; }
  void PointerMove(int, Vector2) override { ++n; }
  void PointerUp(int, Vector2) override { ++n; }
  void PointerCancel(int) override { ++n; }
  void MouseMove(Vector2) override { ++n; }
  void MouseButton(int, bool) override { ++n; }
};

TEST(InputQueue, ReplaysInOrderWithinItsRoomAndCountsWhatDidNotFit) {
  using Moves = InputQueue::Moves;
  const std::string a = std::to_string(int(Key::A)), space = std::to_string(int(Key::Space));
  const struct {
    const char* name;
    int capacity;
    Moves moves;
    void (*push)(InputQueue&);
    Log replayed;
    int dropped;
  } cases[] = {
      {"every kind, in the order pushed", 8, Moves::KeepEach,
       [](InputQueue& q) {
         q.PushKeyDown(Key::Space);
         q.PushPointerDown(1, {10, 20});
         q.PushPointerMove(1, {11, 21});
         q.PushMouseMove({5, 6});
         q.PushMouseButton(2, true);
         q.PushPointerUp(1, {12, 22});
         q.PushPointerCancel(3);
         q.PushKeyUp(Key::Space);
       },
       {"key down " + space, "down 1 (10,20)", "move 1 (11,21)", "mouse (5,6)", "button 2 down", "up 1 (12,22)",
        "cancel 3", "key up " + space},
       0},
      {"a full queue drops the newest events, not the oldest", 3, Moves::KeepEach,
       [](InputQueue& q) {
         q.PushKeyDown(Key::A);
         q.PushKeyUp(Key::A);
         q.PushMouseButton(0, true);
         q.PushKeyDown(Key::Space);
         q.PushPointerDown(0, {1, 1});
       },
       {"key down " + a, "key up " + a, "button 0 down"}, 2},
      {"moves kept each", 8, Moves::KeepEach,
       [](InputQueue& q) {
         q.PushPointerMove(1, {1, 1});
         q.PushPointerMove(1, {2, 2});
         q.PushMouseMove({3, 3});
         q.PushMouseMove({4, 4});
       },
       {"move 1 (1,1)", "move 1 (2,2)", "mouse (3,3)", "mouse (4,4)"}, 0},
      // Only a move right after a move of the same pointer collapses; the mouse is not pointer 0.
      {"moves keeping the latest", 8, Moves::KeepLatest,
       [](InputQueue& q) {
         q.PushPointerMove(0, {1, 1});
         q.PushPointerMove(0, {2, 2});
         q.PushMouseMove({3, 3});
         q.PushMouseMove({4, 4});
         q.PushPointerMove(1, {5, 5});
         q.PushPointerMove(0, {6, 6});
         q.PushPointerDown(2, {7, 7});
         q.PushPointerMove(2, {8, 8});
         q.PushPointerMove(2, {9, 9});
       },
       {"move 0 (2,2)", "mouse (4,4)", "move 1 (5,5)", "move 0 (6,6)", "down 2 (7,7)", "move 2 (9,9)"}, 0},
      {"a move collapsed into a full queue is not dropped", 2, Moves::KeepLatest,
       [](InputQueue& q) {
         q.PushPointerDown(0, {1, 1});
         q.PushPointerMove(0, {2, 2});
         q.PushPointerMove(0, {3, 3});
         q.PushMouseMove({4, 4});
       },
       {"down 0 (1,1)", "move 0 (3,3)"}, 1},
      {"a queue without room drops everything", 0, Moves::KeepLatest,
       [](InputQueue& q) {
         q.PushMouseMove({1, 1});
         q.PushMouseMove({2, 2});
       },
       {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputQueue q(c.capacity, c.moves);
    c.push(q);
    Recorder r;
    q.Replay(r);
    EXPECT_EQ(r.log, c.replayed);
    EXPECT_EQ(q.droppedEvents(), c.dropped);

    // The replay emptied the queue: the whole room is free again, refilling it allocates nothing, and
    // the dropped count goes on from where it was.
    EXPECT_EQ(q.size(), 0);
    Counter n;
    {
      test::AllocationCounter::Scope scope;
      for (int i = 0; i <= q.capacity(); ++i) q.PushKeyDown(Key::A);
      q.Replay(n);
      q.Replay(n);
      EXPECT_EQ(scope.count(), 0);
    }
    EXPECT_EQ(n.n, c.capacity);
    EXPECT_EQ(q.droppedEvents(), c.dropped + 1);
  }
}

}  // namespace
}  // namespace ovalon
