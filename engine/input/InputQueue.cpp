/*
 * Buffers input events in arrival order and plays them back into a sink in one go. Moves first try
 * to merge into the newest event, and what cannot merge goes through Push, which enforces the
 * capacity.
 */
#include "engine/input/InputQueue.h"

namespace ovalon {

InputQueue::InputQueue(int capacity, Moves moves) : m_capacity(capacity > 0 ? capacity : 0), m_moves(moves) {
  m_events.reserve(static_cast<size_t>(m_capacity));
}

bool InputQueue::MergeMove(const InputEvent& e) {
  // Only the newest event is a candidate, so a move never jumps over a press or release. Moves of
  // pointers 1, 1, 2, 1 become three events.
  if (m_moves != Moves::KeepLatest || m_events.empty()) return false;
  InputEvent& last = m_events.back();
  if (last.kind != e.kind || last.code != e.code) return false;
  last.position = e.position;
  return true;
}

void InputQueue::Push(const InputEvent& e) {
  if (size() == m_capacity) {
    ++m_dropped;
    return;
  }
  m_events.push_back(e);
}

void InputQueue::PushPointerMove(int id, Vector2 position) {
  InputEvent e{InputEvent::Kind::PointerMove, id, position, true};
  // Merging comes before the capacity check, so a full queue can still take the latest position.
  if (!MergeMove(e)) Push(e);
}

void InputQueue::PushMouseMove(Vector2 position) {
  InputEvent e{InputEvent::Kind::MouseMove, 0, position, false};
  if (!MergeMove(e)) Push(e);
}

void InputQueue::Replay(InputEvents& events) {
  using Kind = InputEvent::Kind;
  for (const InputEvent& e : m_events) {
    switch (e.kind) {
      case Kind::KeyDown: events.KeyDown(static_cast<Key>(e.code)); break;
      case Kind::KeyUp: events.KeyUp(static_cast<Key>(e.code)); break;
      case Kind::PointerDown: events.PointerDown(e.code, e.position); break;
      case Kind::PointerMove: events.PointerMove(e.code, e.position); break;
      case Kind::PointerUp: events.PointerUp(e.code, e.position); break;
      case Kind::PointerCancel: events.PointerCancel(e.code); break;
      case Kind::MouseMove: events.MouseMove(e.position); break;
      case Kind::MouseButton: events.MouseButton(e.code, e.down); break;
      case Kind::MouseScroll: events.MouseScroll(e.position); break;
    }
  }
  // Clearing keeps the vector's storage for the next frame. The sink must not push into this queue
  // during the loop.
  m_events.clear();
}

}  // namespace ovalon
