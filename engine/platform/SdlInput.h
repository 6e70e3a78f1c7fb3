#pragma once
// The window's input: SDL keyboard, mouse and touch events turned into the engine's input events. The
// window hands every SDL event to Handle; the engine collects them with Poll at the start of the next
// frame. Positions become drawable pixels with the origin at the bottom-left (SDL's are window points
// from the top-left; they differ on high-density screens). Touches get small finger ids (0, 1, ... in
// order of arrival, reused once lifted); the mouse events SDL makes up from touches are dropped, so a
// finger is never seen twice. Moves of one pointer between two frames collapse into the latest.
#include <SDL2/SDL_events.h>

#include "engine/input/InputQueue.h"
#include "engine/input/InputSource.h"

namespace ovalon {

class SdlInput final : public InputSource {
 public:
  // The size of the window in SDL's points and of its drawable area in pixels.
  void SetWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  // Takes an event; true when it was an input event.
  bool Handle(const SDL_Event& event);
  void Poll(InputEvents& events) override;
  // Lifts every finger and button (focus loss: their up events may never come).
  void CancelAll();

  static Key KeyFromSdl(SDL_Keycode key);
  // Events dropped because the queue was full since start (a frame that long is already lost).
  int droppedEvents() const { return m_queue.droppedEvents(); }

  static constexpr int kMaxFingers = 10;
  static constexpr int kCapacity = 256;

 private:
  Vector2 FromWindow(float x, float y) const;
  Vector2 FromNormalized(float x, float y) const;
  int FingerSlot(SDL_FingerID id, bool allocate);

  InputQueue m_queue{kCapacity, InputQueue::Moves::KeepLatest};
  int m_windowW = 1, m_windowH = 1, m_drawableW = 1, m_drawableH = 1;
  SDL_FingerID m_fingers[kMaxFingers] = {};
  bool m_fingerUsed[kMaxFingers] = {};
  bool m_mouseDown[3] = {};
  Vector2 m_mouse;
};

}  // namespace ovalon
