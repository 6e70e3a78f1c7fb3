/*
 * Passes on the engine's unscaled clock and relates frame time to physics time.
 */
#include "game/core/EnhancedTime.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace ovalon {

float EnhancedTime::unscaledDeltaTime() { return Time::unscaledDeltaTime(); }
float EnhancedTime::unscaledTime() { return Time::unscaledTime(); }
float EnhancedTime::clampedUnscaledDeltaTime(float max) { return std::min(max, Time::unscaledDeltaTime()); }

float EnhancedTime::interpolationFactor() {
  double step = TimeState::Get().fixedDeltaTime;
  if (step <= 0.0) return 0.0f;
  // With clocks at 1.03 and 1.02 s and a 0.02 s step this gives 0.5.
  return static_cast<float>((Time::timeAsDouble() - Time::fixedTimeAsDouble()) / step);
}

}  // namespace ovalon
