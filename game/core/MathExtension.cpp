#include "game/core/MathExtension.h"

#include <cmath>
#include <limits>

#include "engine/math/Mathf.h"

namespace ovalon {

float MathExtension::mod(float a, float b) {
  if (!(b > 0.0f && b < std::numeric_limits<float>::infinity())) {
    float r = std::fmod(std::fmod(a, b) + b, b);
    return r >= b ? 0.0f : r;
  }
  // The remainder of a dividend already inside (-b, b) is the dividend itself: no division needed.
  const float r = std::fabs(a) < b ? a : std::fmod(a, b);
  // r + b lies in [b, 2b] for r >= 0 (then taking b off again is exact) and in (0, b] for r < 0, so this
  // is the remainder of r + b by b. A tiny negative r plus b can round up to b itself; keep the result
  // below b.
  float s = r + b;
  if (r >= 0.0f) s -= b;
  return s >= b ? 0.0f : s;
}

int MathExtension::mod(int a, int b) { return ((a % b) + b) % b; }

bool MathExtension::InRangeTheta(float x, float y, float tolerance) {
  constexpr float twoPi = 2.0f * Mathf::PI;
  float d = std::fabs(x - y);
  return std::fmin(mod(d, twoPi), mod(twoPi - d, twoPi)) <= tolerance;
}

Quaternion MathExtension::YLookRotation(Vector3 forward, Vector3 up) {
  // Looking towards `up` with `forward` as the hint puts z on up and y on forward laid flat; the fixed turn
  // brings z back to forward and y to up.
  return Quaternion::LookRotation(up, forward) * Quaternion::Euler(-90.0f, 0.0f, 180.0f);
}

}  // namespace ovalon
