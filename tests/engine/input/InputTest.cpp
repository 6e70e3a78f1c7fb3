// Input latched once per frame from a source: key presses last exactly one frame, a held touch goes
// Began -> Stationary/Moved -> Ended, the mouse can act as a touch.
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"

namespace ovalon {
namespace {

// Each test follows the same path: it queues events on script, runs one Frame to latch them, then
// asks Input. Events queued after a Frame are not seen until the next one.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Input::SetSource(&script);
    Input::SetMouseAsTouch(true);
  }
  void TearDown() override {
    // Input was given the address of script, which dies with the fixture, so the source is taken
    // away first.
    Input::SetSource(nullptr);
    Engine::Reset();
  }
  void Frame() { Engine::Frame(1.0 / 60.0); }
  ScriptedInput script;
};

TEST_F(InputTest, KeyDownLastsExactlyOneFrameAndIsSeenByUpdate) {
  struct Reader : Behaviour {
    void Update() override { downs += Input::GetKeyDown(Key::Space) ? 1 : 0; }
    int downs = 0;
  };
  auto* reader = SceneManager::GetActiveScene()->CreateGameObject("reader")->AddComponent<Reader>();
  Frame();
  script.PressKey(Key::Space);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  EXPECT_TRUE(Input::GetKey(Key::Space));
  EXPECT_TRUE(Input::anyKeyDown());
  // The held state lasts until the release, while the down edge is gone from the next frame on.
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
  }
  script.ReleaseKey(Key::Space);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(Key::Space));
  EXPECT_FALSE(Input::GetKey(Key::Space));
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(Key::Space));
  // Seven frames have run by now, and Update saw the press in exactly one of them. So the key
  // state is latched before Update runs, not after.
  EXPECT_EQ(reader->downs, 1);

  // Pressed and released between two frames: down and up in the same frame, not held.
  script.PressKey(Key::Escape);
  // Both edges survive within one frame, while GetKey tells only the final state, which is up.
  script.ReleaseKey(Key::Escape);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
  EXPECT_FALSE(Input::GetKey(Key::Escape));
}

TEST_F(InputTest, HeldTouchGoesThroughItsPhases) {
  // Each row is one frame. An empty action sends nothing, so the touch stays held where it was,
  // and the phase of the last row is not checked because no touch is left.
  const struct {
    const char* action;
    Vector2 at;
    int count;
    TouchPhase phase;
  } steps[] = {
      {"down", {100, 200}, 1, TouchPhase::Began},
      {"", {100, 200}, 1, TouchPhase::Stationary},
      {"move", {130, 180}, 1, TouchPhase::Moved},
      {"", {130, 180}, 1, TouchPhase::Stationary},
      {"up", {140, 180}, 1, TouchPhase::Ended},
      {"", {0, 0}, 0, TouchPhase::Began},
  };
  Vector2 last{100, 200};
  for (const auto& s : steps) {
    std::string action = s.action;
    if (action == "down") script.TouchDown(3, s.at);
    if (action == "move") script.TouchMove(3, s.at);
    if (action == "up") script.TouchUp(3, s.at);
    Frame();
    SCOPED_TRACE(action);
    ASSERT_EQ(Input::touchCount(), s.count);
    if (s.count == 0) continue;
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, s.phase);
    EXPECT_EQ(t.position, s.at);
    // A touch that has just begun has no earlier position to compare with. For the move row the
    // delta is (130,180) - (100,200) = (30,-20), and lifting at another place counts too, giving
    // (10,0).
    if (s.phase != TouchPhase::Began) {
      EXPECT_EQ(t.deltaPosition, s.at - last);
    }
    last = s.at;
  }

  // A tap inside one frame still shows Began, then Ended.
  script.TouchDown(1, {5, 5});
  // The release is held over to the second frame, so code that looks once per frame cannot miss
  // the tap.
  script.TouchUp(1, {5, 5});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MouseActsAsATouchWhenAsked) {
  script.MouseMove({10, 20});
  script.MouseButton(0, true);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), (Vector2{10, 20}));
  ASSERT_EQ(Input::touchCount(), 1);
  // The touch made from the mouse has a finger id of its own, by which it can be told from real
  // fingers.
  EXPECT_EQ(Input::GetTouch(0).fingerId, Input::kMouseFingerId);
  script.MouseMove({15, 20});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  script.MouseButton(0, false);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

  // From here on the button still reports as a mouse button but no longer makes a touch.
  Input::SetMouseAsTouch(false);
  script.MouseButton(0, true);
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 0);
  // A cancelled touch reports Canceled once.
  script.TouchDown(2, {1, 1});
  Frame();
  script.TouchCancel(2);
  Frame();
  // Button 0 is still held here, so a count of exactly one also shows that the mouse adds no
  // touch.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace
}  // namespace ovalon

namespace ovalon {
namespace {

// The wheel's notches of one frame add up and last that frame only.
TEST_F(InputTest, TheWheelsTurnsOfAFrameAddUpAndLastThatFrame) {
  // The two turns sum per axis, x to 0 + 0.5 and y to 1 + 2 = 3. These values are exact in
  // floating point, so they are compared without a tolerance.
  script.MouseScroll({0, 1});
  script.MouseScroll({0.5f, 2});
  Frame();
  EXPECT_EQ(Input::mouseScrollDelta().y, 3.0f);
  EXPECT_EQ(Input::mouseScrollDelta().x, 0.5f);
  Frame();
  EXPECT_EQ(Input::mouseScrollDelta().y, 0.0f);
}

}  // namespace
}  // namespace ovalon
