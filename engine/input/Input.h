#pragma once
// The input the game reads, latched once per frame (before FixedUpdate and Update) from the InputSource.
// Between two frames the values stay as they were latched.
#include "engine/input/InputQueue.h"
#include "engine/input/InputSource.h"
#include "engine/input/Key.h"
#include "engine/math/Vector.h"

namespace ovalon {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  static constexpr int kMaxTouches = 10;
  // The finger id of the mouse when it acts as a touch.
  static constexpr int kMouseFingerId = -1;

  // The source to read (not owned; null: no input). Registers the input system with the Engine.
  static void SetSource(InputSource* source);
  static InputSource* source();
  // The left mouse button acts as a touch (on by default, so desktop play works with one button).
  static void SetMouseAsTouch(bool enabled);
  static bool mouseAsTouch();

  static int touchCount();
  static Touch GetTouch(int index);
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 mousePosition();
  // The mouse wheel's turn this frame, in notches (y > 0: scroll up).
  static Vector2 mouseScrollDelta();
  static bool anyKey();
  static bool anyKeyDown();

  // Reads the source now (the Engine does this at the start of every frame).
  static void Latch();
  // Forgets every key, button and touch (Engine::Reset).
  static void Clear();
};

// A source fed by code: tests and bots queue events that the next frame latches.
class ScriptedInput : public InputSource {
 public:
  static constexpr int kCapacity = 64;

  void PressKey(Key key) { m_queue.PushKeyDown(key); }
  void ReleaseKey(Key key) { m_queue.PushKeyUp(key); }
  void TouchDown(int id, Vector2 position) { m_queue.PushPointerDown(id, position); }
  void TouchMove(int id, Vector2 position) { m_queue.PushPointerMove(id, position); }
  void TouchUp(int id, Vector2 position) { m_queue.PushPointerUp(id, position); }
  void TouchCancel(int id) { m_queue.PushPointerCancel(id); }
  void MouseMove(Vector2 position) { m_queue.PushMouseMove(position); }
  void MouseButton(int button, bool down) { m_queue.PushMouseButton(button, down); }
  void MouseScroll(Vector2 delta) { m_queue.PushMouseScroll(delta); }
  void Poll(InputEvents& events) override { m_queue.Replay(events); }

 private:
  InputQueue m_queue{kCapacity};
};

}  // namespace ovalon
