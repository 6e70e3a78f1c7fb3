// Angle helpers: the non-negative remainder, angles close around the circle, and the set-down rotation.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"
#include "game/core/MathExtension.h"

namespace ovalon {
namespace {

constexpr float kTwoPi = 2.0f * Mathf::PI;

TEST(MathExtension, ModIsNonNegativeForNegativeDividends) {
  struct Case { float a, b, expected; };
  // The result takes the sign of the positive divisor: for -7.5 and 2 the plain remainder is -1.5,
  // and adding 2 gives 0.5. Exact multiples must give 0, not the divisor. The large case works
  // because a float near one million still holds 0.25 exactly.
  for (Case c : {Case{7.5f, 2, 1.5f}, Case{-0.5f, 2, 1.5f}, Case{-7.5f, 2, 0.5f}, Case{-2, 2, 0}, Case{0, 2, 0},
                 Case{-Mathf::PI / 2, kTwoPi, 1.5f * Mathf::PI}, Case{5 * Mathf::PI, kTwoPi, Mathf::PI},
                 Case{kTwoPi, kTwoPi, 0}, Case{-3 * kTwoPi, kTwoPi, 0}, Case{1e-3f, kTwoPi, 1e-3f},
                 Case{-1e-3f, kTwoPi, kTwoPi - 1e-3f}, Case{1e6f + 0.25f, 1, 0.25f}})
    EXPECT_NEAR(MathExtension::mod(c.a, c.b), c.expected, 1e-5f) << c.a << " mod " << c.b;

  // In C++ -7 % 3 is -1, so 3 has to be added to get 2, but -3 % 3 is already 0 and must stay so.
  struct IntCase { int a, b, expected; };
  for (IntCase c : {IntCase{7, 3, 1}, IntCase{-7, 3, 2}, IntCase{-3, 3, 0}, IntCase{-1, 5, 4}, IntCase{0, 5, 0}})
    EXPECT_EQ(MathExtension::mod(c.a, c.b), c.expected) << c.a << " mod " << c.b;
}

TEST(MathExtension, ModOfATinyNegativeAngleStaysBelowTheFullTurn) {
  // Floats near 2 pi are about 5e-7 apart, so -1e-8 + 2 pi rounds to 2 pi itself. The result must
  // still stay below the full turn.
  float r = MathExtension::mod(-1e-8f, kTwoPi);
  EXPECT_GE(r, 0.0f);
  EXPECT_LT(r, kTwoPi);
}

TEST(MathExtension, InRangeThetaMeasuresTheShortWayRoundAcrossZero) {
  struct Case { float x, y, tolerance; bool expected; };
  // 0.05 and 2 pi - 0.05 lie 0.1 apart across zero, so 0.11 accepts them and 0.09 does not. A gap
  // equal to the tolerance counts as in range (pi against 0), and whole turns are ignored, as in
  // the last case.
  for (Case c : {Case{0.05f, kTwoPi - 0.05f, 0.11f, true}, Case{0.05f, kTwoPi - 0.05f, 0.09f, false},
                 Case{kTwoPi - 0.05f, 0.05f, 0.11f, true}, Case{-0.05f, 0.05f, 0.11f, true},
                 Case{1.0f, 1.5f, 0.4f, false}, Case{1.0f, 1.5f, 0.6f, true}, Case{Mathf::PI, 0, Mathf::PI, true},
                 Case{0.1f, 0.1f + 4 * Mathf::PI, 1e-3f, true}})
    EXPECT_EQ(MathExtension::InRangeTheta(c.x, c.y, c.tolerance), c.expected)
        << c.x << " vs " << c.y << " within " << c.tolerance;
}

TEST(MathExtension, YLookRotationKeepsUpExactAndLaysForwardIntoThePlane) {
  struct Case { Vector3 forward, up; };
  // The up vectors have length 1 because the result is compared with them directly.
  for (Case c : {Case{{0, 0, 1}, {0, 1, 0}}, Case{{1, 0, 0}, {0, 1, 0}}, Case{{1, 0.5f, 0}, {0, 1, 0}},
                 Case{{0, 0, 1}, Vector3{0.3f, 1, 0}.normalized()}, Case{{-1, -0.2f, 2}, Vector3{0, 1, -0.4f}.normalized()}}) {
    Quaternion q = MathExtension::YLookRotation(c.forward, c.up);
    Vector3 up = q * Vector3::up();
    Vector3 forward = q * Vector3::forward();
    // Only the part of forward at right angles to up can be kept: (1, 0.5, 0) with up along y
    // becomes (1, 0, 0).
    Vector3 flat = Vector3::ProjectOnPlane(c.forward, c.up).normalized();
    EXPECT_NEAR(Vector3::Distance(up, c.up), 0, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(forward, flat), 0, 1e-4f);
  }
}

}  // namespace
}  // namespace ovalon
