#pragma once
// Angle helpers for the oval.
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
};

}  // namespace ovalon
