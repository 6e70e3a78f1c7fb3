#pragma once
// The headless runs' input: before each frame the simulator sets which buttons are down (the finger, the
// space bar) and the engine's input reads the changes as touch and key events, exactly as it reads the
// window's.
#include <cstdint>

#include "engine/input/InputSource.h"
#include "engine/math/Vector.h"

namespace ovalon {

namespace SimButtons {
inline constexpr uint8_t Touch = 1;  // one finger on the screen
inline constexpr uint8_t Space = 2;  // the space bar
inline constexpr uint8_t All = Touch | Space;
}  // namespace SimButtons

class SimInput : public InputSource {
 public:
  // The buttons down from the next frame on (SimButtons bits).
  void Set(uint8_t buttons) { m_wanted = buttons & SimButtons::All; }
  uint8_t buttons() const { return m_wanted; }
  // Where the finger touches the screen, in pixels from the bottom-left corner.
  void SetTouchPoint(Vector2 point) { m_point = point; }
  Vector2 touchPoint() const { return m_point; }

  void Poll(InputEvents& events) override;
  // Forgets what was reported (after the engine's input was cleared).
  void Reset() { m_wanted = m_reported = 0; }

  static constexpr int kFingerId = 0;

 private:
  uint8_t m_wanted = 0;
  uint8_t m_reported = 0;
  Vector2 m_point{0, 0};
};

}  // namespace ovalon
