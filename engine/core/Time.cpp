/*
 * Answers the game's questions about time from a single TimeState. The delta and clock getters
 * switch to the physics values while inFixedStep is set, so the same game code works in both kinds
 * of update. The setters clamp what they store, and values are rounded to float only on the way
 * out.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace ovalon {

TimeState& TimeState::Get() {
  static TimeState state;
  return state;
}

// Clocks, counters and the time scale return to their defaults; the configured fixed step and
// frame cap survive.
void TimeState::Reset() {
  double step = fixedDeltaTime, cap = maximumDeltaTime;
  *this = TimeState{};
  fixedDeltaTime = step;
  maximumDeltaTime = cap;
}

namespace {
const TimeState& S() { return TimeState::Get(); }
}  // namespace

float Time::deltaTime() { return static_cast<float>(deltaTimeAsDouble()); }
double Time::deltaTimeAsDouble() { return S().inFixedStep ? S().fixedDeltaTime : S().deltaTime; }
// Unlike deltaTime(), this stays the frame's value inside a fixed step.
float Time::unscaledDeltaTime() { return static_cast<float>(S().unscaledDeltaTime); }
float Time::time() { return static_cast<float>(timeAsDouble()); }
double Time::timeAsDouble() { return S().inFixedStep ? S().fixedTime : S().time; }
float Time::unscaledTime() { return static_cast<float>(unscaledTimeAsDouble()); }
double Time::unscaledTimeAsDouble() { return S().inFixedStep ? S().fixedUnscaledTime : S().unscaledTime; }
float Time::fixedDeltaTime() { return static_cast<float>(S().fixedDeltaTime); }
float Time::fixedTime() { return static_cast<float>(S().fixedTime); }
double Time::fixedTimeAsDouble() { return S().fixedTime; }
float Time::fixedUnscaledTime() { return static_cast<float>(S().fixedUnscaledTime); }
float Time::timeScale() { return static_cast<float>(S().timeScale); }
void Time::SetTimeScale(float scale) { TimeState::Get().timeScale = std::max(0.0f, scale); }
// The floor keeps the step above zero, since interpolationFactor divides by it.
void Time::SetFixedDeltaTime(float step) { TimeState::Get().fixedDeltaTime = std::max(1e-4f, step); }
float Time::maximumDeltaTime() { return static_cast<float>(S().maximumDeltaTime); }
void Time::SetMaximumDeltaTime(float cap) { TimeState::Get().maximumDeltaTime = std::max(1e-4f, cap); }
int Time::frameCount() { return S().frameCount; }
int64_t Time::fixedStepCount() { return S().fixedStepCount; }
bool Time::inFixedTimeStep() { return S().inFixedStep; }

double Time::interpolationFactor() {
  const TimeState& s = S();
  // With the frame clock at 1.03, the physics clock at 1.02 and a step of 0.02, this gives 0.5.
  double f = (s.time - s.fixedTime) / s.fixedDeltaTime;
  return std::clamp(f, 0.0, 1.0);
}

}  // namespace ovalon
