/*
 * Turns SDL events into the engine's input events. Handle converts each event and queues it, and
 * Poll replays the queue into the caller's events. Positions become drawable pixels with the
 * origin at the bottom left. The class also remembers which fingers and mouse buttons are down, so
 * that CancelAll can end them without an SDL event.
 */
#include "engine/platform/SdlInput.h"

#include <SDL2/SDL_touch.h>

namespace ovalon {

// Sizes of zero or less become 1, which keeps the divisions in FromWindow defined.
void SdlInput::SetWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  m_windowW = windowWidth > 0 ? windowWidth : 1;
  m_windowH = windowHeight > 0 ? windowHeight : 1;
  m_drawableW = drawableWidth > 0 ? drawableWidth : 1;
  m_drawableH = drawableHeight > 0 ? drawableHeight : 1;
}

// Scales window units to drawable pixels and flips y. With an 800 x 600 window and a 1600 x 1200
// drawable, (100, 50) becomes (200, 1100).
Vector2 SdlInput::FromWindow(float x, float y) const {
  float sx = static_cast<float>(m_drawableW) / static_cast<float>(m_windowW);
  float sy = static_cast<float>(m_drawableH) / static_cast<float>(m_windowH);
  return {x * sx, static_cast<float>(m_drawableH) - y * sy};
}

// SDL gives touch positions as fractions of the window from the top left: y = 0.25 on a height of
// 1200 becomes 900.
Vector2 SdlInput::FromNormalized(float x, float y) const {
  return {x * static_cast<float>(m_drawableW), (1.0f - y) * static_cast<float>(m_drawableH)};
}

// Maps SDL's arbitrary finger ids to small slot numbers, which a finger keeps until it lifts or is
// cancelled. Returns -1 for an unknown finger when not allocating, or when every slot is taken.
int SdlInput::FingerSlot(SDL_FingerID id, bool allocate) {
  for (int i = 0; i < kMaxFingers; ++i)
    if (m_fingerUsed[i] && m_fingers[i] == id) return i;
  if (!allocate) return -1;
  for (int i = 0; i < kMaxFingers; ++i)
    if (!m_fingerUsed[i]) {
      m_fingerUsed[i] = true;
      m_fingers[i] = id;
      return i;
    }
  return -1;
}

// True means the event is of a kind dealt with here, even if it was dropped; false leaves it to
// the caller.
bool SdlInput::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is swallowed, so holding a key queues a single press.
      if (event.key.repeat) return true;
      Key k = KeyFromSdl(event.key.keysym.sym);
      if (k == Key::None) return true;
      if (event.type == SDL_KEYDOWN) m_queue.PushKeyDown(k);
      else m_queue.PushKeyUp(k);
      return true;
    }
    case SDL_MOUSEMOTION:
      // SDL also makes mouse events out of touches. They are dropped here and below, or one touch
      // would arrive both as a pointer and as the mouse.
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
      m_mouse = FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      m_queue.PushMouseMove(m_mouse);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return true;
      // Buttons are numbered left 0, right 1, middle 2. Others are dropped, which also keeps `b` a
      // valid index into m_mouseDown.
      int b = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1
              : event.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (b < 0) return true;
      bool down = event.type == SDL_MOUSEBUTTONDOWN;
      // The press happens where the button is, even if no motion event came first.
      Vector2 p = FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      if (p.x != m_mouse.x || p.y != m_mouse.y) {
        m_mouse = p;
        m_queue.PushMouseMove(p);
      }
      m_mouseDown[b] = down;
      m_queue.PushMouseButton(b, down);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return true;
      // A flipped wheel reports negated amounts; the factor of -1 turns them back.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      m_queue.PushMouseScroll({flip * static_cast<float>(event.wheel.x), flip * static_cast<float>(event.wheel.y)});
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a press may claim a slot, so moves and lifts of a finger that never got one, or was
      // cancelled, are ignored.
      int slot = FingerSlot(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
      if (slot < 0) return true;
      Vector2 p = FromNormalized(event.tfinger.x, event.tfinger.y);
      if (event.type == SDL_FINGERDOWN) {
        m_queue.PushPointerDown(slot, p);
      } else if (event.type == SDL_FINGERMOTION) {
        m_queue.PushPointerMove(slot, p);
      } else {
        m_queue.PushPointerUp(slot, p);
        // Freed after the lift is queued; the next new finger may take the same number.
        m_fingerUsed[slot] = false;
      }
      return true;
    }
    default: return false;
  }
}

// Ends whatever is held when the real release may not arrive. Fingers are cancelled rather than
// lifted, while mouse buttons get an ordinary release. A late lift of a cancelled finger finds no
// slot and is dropped.
void SdlInput::CancelAll() {
  for (int i = 0; i < kMaxFingers; ++i)
    if (m_fingerUsed[i]) {
      m_queue.PushPointerCancel(i);
      m_fingerUsed[i] = false;
    }
  for (int b = 0; b < 3; ++b)
    if (m_mouseDown[b]) {
      m_queue.PushMouseButton(b, false);
      m_mouseDown[b] = false;
    }
}

void SdlInput::Poll(InputEvents& events) { m_queue.Replay(events); }

Key SdlInput::KeyFromSdl(SDL_Keycode key) {
  // Relies on Key listing its letters in order without gaps, as SDL does: SDLK_c becomes Key::A +
  // 2. The digits and function keys below work the same way.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;  // the back button of touch devices
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    // Handle drops keys that map to None.
    default: return Key::None;
  }
}

}  // namespace ovalon
