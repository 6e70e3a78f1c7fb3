#pragma once
// Where input comes from: the window, a test script or a bot. Once per frame, before any Update, the
// engine asks the source to report what happened since the last frame through an InputEvents sink.
#include "engine/input/Key.h"
#include "engine/math/Vector.h"

namespace ovalon {

// What a source reports. Positions are in screen pixels, origin bottom-left.
class InputEvents {
 public:
  virtual ~InputEvents() = default;
  virtual void KeyDown(Key key) = 0;
  virtual void KeyUp(Key key) = 0;
  virtual void PointerDown(int id, Vector2 position) = 0;
  virtual void PointerMove(int id, Vector2 position) = 0;
  virtual void PointerUp(int id, Vector2 position) = 0;
  virtual void PointerCancel(int id) = 0;
  virtual void MouseMove(Vector2 position) = 0;
  // Button 0 left, 1 right, 2 middle.
  virtual void MouseButton(int button, bool down) = 0;
  // The mouse wheel turned: y > 0 away from the player (scroll up), x > 0 to the right, in notches.
  virtual void MouseScroll(Vector2 delta) { (void)delta; }
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Reports the events since the last call.
  virtual void Poll(InputEvents& events) = 0;
};

}  // namespace ovalon
