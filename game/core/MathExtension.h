#pragma once
// Angle helpers for the oval, and the weighted draw used for crates and their rewards.
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/core/Random.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace ovalon {

class MathExtension {
 public:
  // The non-negative remainder of a / b, in [0, b) also for negative a.
  static float mod(float a, float b);
  static int mod(int a, int b);
  // Whether two angles (radians) are at most `tolerance` apart around the circle.
  static bool InRangeTheta(float x, float y, float tolerance);
  // The rotation whose up axis is exactly `up` and whose forward axis is `forward` laid into the plane
  // across `up`.
  static Quaternion YLookRotation(Vector3 forward, Vector3 up);

  // A key drawn from a table of (key, weight) pairs walked in its own order (a map, or a vector of pairs),
  // each key with a chance proportional to its weight.
  //   Whole-number weights: b = Random::Range(0, total), the first key whose running sum exceeds b.
  //   Float weights:        r = Random::Range(0, total) (both ends), the first key whose running sum reaches r.
  // An empty table, or one whose weights are all 0, throws std::invalid_argument "Invalid input dictionary".
  template <class Table>
  static auto WeightedRandom(const Table& weights) -> std::remove_cvref_t<decltype(weights.begin()->first)>;
};

template <class Table>
auto MathExtension::WeightedRandom(const Table& weights) -> std::remove_cvref_t<decltype(weights.begin()->first)> {
  using Weight = std::remove_cvref_t<decltype(weights.begin()->second)>;
  static_assert(std::is_arithmetic_v<Weight>, "weights are whole numbers or floats");
  if constexpr (std::is_integral_v<Weight>) {
    int total = 0;
    for (const auto& entry : weights) total += static_cast<int>(entry.second);
    const int b = Random::Range(0, total);
    int sum = 0;
    for (const auto& entry : weights) {
      sum += static_cast<int>(entry.second);
      if (b < sum) return entry.first;
    }
  } else {
    float total = 0.0f;
    for (const auto& entry : weights) total += static_cast<float>(entry.second);
    const float r = Random::Range(0.0f, total);
    float sum = 0.0f;
    for (const auto& entry : weights) {
      sum += static_cast<float>(entry.second);
      // A zero weight never wins, not even a draw of exactly 0 at the front of the table.
      if (entry.second > 0 && r <= sum) return entry.first;
    }
  }
  throw std::invalid_argument("Invalid input dictionary");
}

}  // namespace ovalon
