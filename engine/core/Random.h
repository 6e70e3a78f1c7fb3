#pragma once
// The one process-wide seedable generator. Its state can be read and restored exactly, so seeded draws
// (challenges, crate rewards) can save it, seed, draw and put it back.
#include <cstdint>

#include "engine/math/Vector.h"

namespace ovalon {

class Random {
 public:
  struct State {
    uint64_t s[4];
    bool operator==(const State&) const = default;
  };

  static void InitState(int seed);
  static State state();
  static void SetState(const State& s);

  // Uniform in [0, 1], both ends possible.
  static float value();
  // Uniform in [a, b], both ends possible (a > b works the same way round).
  static float Range(float a, float b);
  // Uniform in [a, b), b excluded; an empty range [a, a) gives a; a > b gives a value in (b, a].
  static int Range(int a, int b);
  // A uniform point inside the unit circle.
  static Vector2 insideUnitCircle();
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();

  // Raw 64-bit draw (xoshiro256**).
  static uint64_t Next();
};

}  // namespace ovalon
