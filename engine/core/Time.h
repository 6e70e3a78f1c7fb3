#pragma once
// The engine clocks. The clocks are doubles; the getters give floats as the game reads them.
// Inside a fixed step (FixedUpdate, physics), deltaTime() is the fixed step and time() the physics clock.
#include <cstdint>

namespace ovalon {

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static float unscaledTime();
  static float fixedDeltaTime();
  static float fixedTime();
  static float fixedUnscaledTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static void SetFixedDeltaTime(float step);
  // The cap on one frame's unscaled dt (0.3333 s by default).
  static float maximumDeltaTime();
  static void SetMaximumDeltaTime(float cap);
  static int frameCount();
  static int64_t fixedStepCount();
  static bool inFixedTimeStep();
  // (frame clock - physics clock) / fixed step, computed in double precision, in [0, 1].
  static double interpolationFactor();

  // Double-precision clocks (what the float getters round).
  static double timeAsDouble();
  static double unscaledTimeAsDouble();
  static double fixedTimeAsDouble();
  static double deltaTimeAsDouble();
};

// Written by the Engine only.
struct TimeState {
  double time = 0, unscaledTime = 0, fixedTime = 0, fixedUnscaledTime = 0;
  double deltaTime = 0, unscaledDeltaTime = 0;
  double fixedDeltaTime = 0.02;
  double timeScale = 1.0;
  double maximumDeltaTime = 0.3333;
  int frameCount = 0;
  int64_t fixedStepCount = 0;
  bool inFixedStep = false;
  static TimeState& Get();
  void Reset();
};

}  // namespace ovalon
