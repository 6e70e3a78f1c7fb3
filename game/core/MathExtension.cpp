#include "game/core/MathExtension.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace ovalon {

float MathExtension::mod(float a, float b) {
  float r = std::fmod(std::fmod(a, b) + b, b);
  // fmod(x, b) of a tiny negative x plus b can round up to b itself; keep the result below b.
  return r >= b ? 0.0f : r;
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
