#pragma once
// Time accessors for menus and cameras that must keep moving while the game is paused.
namespace ovalon {

class EnhancedTime {
 public:
  // The frame time and clock that ignore the time scale.
  static float unscaledDeltaTime();
  static float unscaledTime();
  // min(max, unscaled frame time).
  static float clampedUnscaledDeltaTime(float max);
  // How far the frame clock is past the physics clock, in physics steps.
  static float interpolationFactor();
};

}  // namespace ovalon
