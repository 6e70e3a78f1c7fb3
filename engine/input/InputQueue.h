#pragma once
// The input events a source gathers between two frames, handed to the engine in the order they came.
// The room for them is taken once, when the queue is made: pushing and replaying allocate nothing. An
// event that finds the queue full is dropped and counted (a frame that long is already lost).
#include <cstdint>
#include <vector>

#include "engine/input/InputSource.h"
#include "engine/input/Key.h"
#include "engine/math/Vector.h"

namespace ovalon {

struct InputEvent {
  enum class Kind : uint8_t { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, PointerCancel, MouseMove, MouseButton,
                              MouseScroll };
  Kind kind = Kind::KeyDown;
  int code = 0;  // the key, the pointer id or the mouse button
  Vector2 position;  // MouseScroll: the wheel's turn
  bool down = false;  // MouseButton: pressed or released
};

class InputQueue {
 public:
  // What becomes of a move that follows a move of the same pointer (or of the mouse) still in the queue.
  enum class Moves : uint8_t {
    KeepEach,    // queued like any other event
    KeepLatest,  // replaces the earlier one's position: only where the pointer ended up matters
  };

  explicit InputQueue(int capacity, Moves moves = Moves::KeepEach);

  void PushKeyDown(Key key) { Push({InputEvent::Kind::KeyDown, static_cast<int>(key), {}, true}); }
  void PushKeyUp(Key key) { Push({InputEvent::Kind::KeyUp, static_cast<int>(key), {}, false}); }
  void PushPointerDown(int id, Vector2 position) { Push({InputEvent::Kind::PointerDown, id, position, true}); }
  void PushPointerMove(int id, Vector2 position);
  void PushPointerUp(int id, Vector2 position) { Push({InputEvent::Kind::PointerUp, id, position, false}); }
  void PushPointerCancel(int id) { Push({InputEvent::Kind::PointerCancel, id, {}, false}); }
  void PushMouseMove(Vector2 position);
  // Button 0 left, 1 right, 2 middle.
  void PushMouseButton(int button, bool down) { Push({InputEvent::Kind::MouseButton, button, {}, down}); }
  void PushMouseScroll(Vector2 delta) { Push({InputEvent::Kind::MouseScroll, 0, delta, false}); }

  // Reports the queued events in order, then empties the queue (the dropped count stays).
  void Replay(InputEvents& events);

  int size() const { return static_cast<int>(m_events.size()); }
  int capacity() const { return m_capacity; }
  // Events dropped because the queue was full, since it was made.
  int droppedEvents() const { return m_dropped; }

 private:
  void Push(const InputEvent& e);
  // True when e only moved the pointer of the last queued move, which now has e's position.
  bool MergeMove(const InputEvent& e);

  std::vector<InputEvent> m_events;
  int m_capacity;
  int m_dropped = 0;
  Moves m_moves;
};

}  // namespace ovalon
