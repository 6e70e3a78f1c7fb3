#pragma once
// What a car's driver decides for the next physics step. Whoever drives the car writes it: the player's
// controller from the finger, an AI driver from its lane, a scripted scenery car from its fixed values; the
// car's physics reads it. Steering only ever turns a car towards the infield, so the record holds how hard
// (0 straight on, 1 full lock) and which way round the car goes; the side that makes is decided here, once.
#include <algorithm>

namespace ovalon {

struct CarControls {
  // Towards the infield: 0 straight on, 1 full lock.
  float turn = 0.0f;
  // The car goes round with falling theta (clockwise seen from above): the infield is on its right.
  bool reversed = false;

  // The steering as the car's frame sees it: negative to the left, positive to the right.
  float steer() const { return turn == 0.0f ? 0.0f : (reversed ? turn : -turn); }

  // From a steering value in the car's frame (negative left): only its infield side counts.
  static CarControls FromSteer(float steer, bool reversed) {
    return {reversed ? std::clamp(steer, 0.0f, 1.0f) : std::clamp(-steer, 0.0f, 1.0f), reversed};
  }
};

}  // namespace ovalon
