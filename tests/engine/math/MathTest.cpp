// The math conventions every part of the game relies on: y up, z forward, x right; Euler = yaw * pitch *
// roll with standard rotation matrices; LookRotation; Round halving to even; matrices agreeing with
// quaternions.
#include <gtest/gtest.h>

#include "engine/math/Math.h"

namespace ovalon {
namespace {

// The tolerance is absolute and applies to each component alone, so checks that gather more
// rounding error pass a larger eps, as the matrix round trip does with 1e-4.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Same rotation (q and -q are the same rotation).
void ExpectSameRotation(Quaternion a, Quaternion b, float eps = 1e-4f) {
  // For unit quaternions the dot product is the cosine of half the angle between the rotations,
  // and fabs makes q and -q count as equal. The default eps lets through a difference of about 1.6
  // degrees.
  EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.0f, eps) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

TEST(Rotations, KnownEulerRotationsMapTheAxes) {
  const struct {
    Vector3 euler, in, out;
  } cases[] = {
      {{0, 90, 0}, Vector3::forward(), Vector3::right()},
      {{0, 90, 0}, Vector3::right(), Vector3::back()},
      {{90, 0, 0}, Vector3::forward(), Vector3::down()},
      {{90, 0, 0}, Vector3::up(), Vector3::forward()},
      {{0, 0, 90}, Vector3::right(), Vector3::up()},
      {{0, -90, 0}, Vector3::forward(), Vector3::left()},
      {{0, 180, 0}, Vector3::forward(), Vector3::back()},
      // Roll first, then pitch, then yaw: nose up 90 after a yaw of 90 still points up.
      {{-90, 90, 0}, Vector3::forward(), Vector3::up()},
      {{90, 90, 0}, Vector3::up(), Vector3::right()},
      {{0, 90, 90}, Vector3::right(), Vector3::up()},
  };
  // The rows with two angles pin the order. For Euler(90, 90, 0), pitch takes up to forward and
  // yaw takes forward to right; yaw first would leave up alone and end at forward.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Euler(" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")");
    Quaternion q = Quaternion::Euler(c.euler);
    ExpectNear(q * c.in, c.out);
    // The matrix made from the quaternion must turn the vector the same way, so the two forms
    // cannot drift apart in handedness.
    ExpectNear(Matrix4x4::Rotate(q).MultiplyVector(c.in), c.out);
  }
  // A product applies its rightmost factor first, so this reads as roll about z, then pitch about
  // x, then yaw about y.
  ExpectSameRotation(Quaternion::Euler(10, 20, 30),
                     Quaternion::AngleAxis(20, Vector3::up()) * Quaternion::AngleAxis(10, Vector3::right()) *
                         Quaternion::AngleAxis(30, Vector3::forward()));
}

TEST(Rotations, LookRotationPutsZAlongForwardAndYTowardsUp) {
  const struct {
    Vector3 forward, up;
  } cases[] = {
      {{0, 0, 1}, {0, 1, 0}},  {{1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {0, 1, 0}}, {{1, 1, 0}, {0, 1, 0}},
      {{0.3f, -0.8f, 0.5f}, {0, 1, 0}}, {{0, 0, 1}, {1, 1, 0}}, {{0, 1, 0}, {0, 1, 0}},  // up along forward
  };
  for (const auto& c : cases) {
    Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    // The forward vectors in the table need not have unit length, but a rotated axis has, so the
    // direction is normalized before comparing.
    Vector3 f = c.forward.normalized();
    ExpectNear(q * Vector3::forward(), f);
    Vector3 y = q * Vector3::up();
    EXPECT_NEAR(Vector3::Dot(y, f), 0.0f, 1e-5f);
    // y is the projection of up on the plane normal to forward (when there is one).
    Vector3 expectedUp = Vector3::ProjectOnPlane(c.up, f).normalized();
    // When up lies along forward the projection is zero and no particular y is expected, only one
    // at right angles to forward. For forward (1,1,0) and up (0,1,0) the projection is
    // (-0.5,0.5,0), so y must be about (-0.707,0.707,0).
    if (expectedUp.sqrMagnitude() > 0) ExpectNear(y, expectedUp);
    EXPECT_NEAR(q.normalized().w, q.w, 1e-6f);  // unit length
  }
  ExpectSameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0));
  // A zero vector has no direction to look along, and the result is exactly the identity.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
}

TEST(Rotations, EulerAnglesRoundTripAwayFromGimbalLock) {
  const float angles[] = {0, 1, 30, 45, 89, 120, 179, 181, 270, 300, 359};
  const float pitches[] = {0, 10, 45, 80, 280, 315, 350};
  for (float x : pitches)
    for (float y : angles)
      for (float z : angles) {
        Quaternion q = Quaternion::Euler(x, y, z);
        Vector3 e = q.eulerAngles();
        SCOPED_TRACE(testing::Message() << x << "," << y << "," << z << " -> " << e.x << "," << e.y << "," << e.z);
        for (float v : {e.x, e.y, e.z}) {
          EXPECT_GE(v, 0.0f);
          EXPECT_LT(v, 360.0f);
        }
        // Roll is not compared by itself; it is covered here, since a wrong roll would give
        // another rotation.
        ExpectSameRotation(Quaternion::Euler(e), q);
        // DeltaAngle compares around the circle, so a yaw of 0 read back as 359.99 is off by 0.01
        // and not by almost 360.
        EXPECT_NEAR(Mathf::DeltaAngle(e.y, y), 0.0f, 0.02f);
        EXPECT_NEAR(Mathf::DeltaAngle(e.x, x), 0.0f, 0.02f);
      }
}

TEST(Rotations, FromToInverseLerpAndAngle) {
  // Includes opposite vectors, where the cross product is zero and gives no axis to turn about,
  // and equal vectors, where nothing has to turn.
  const Vector3 pairs[][2] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}},
                              {{1, 2, 3}, {-3, 1, 0.5f}}, {{0, 1, 0}, {0, 1, 0}}};
  // A rotation keeps lengths, so both sides are normalized and only the directions are compared.
  for (auto& p : pairs) ExpectNear(Quaternion::FromToRotation(p[0], p[1]) * p[0].normalized(), p[1].normalized());
  Quaternion q = Quaternion::Euler(20, 40, 60);
  ExpectSameRotation(q * Quaternion::Inverse(q), Quaternion::identity());
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
  // Lerp is normalised and takes the short way round.
  Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 350, 0);
  // 10 and 350 degrees are 20 apart through 0, so halfway is the identity. The long way round
  // would give 180.
  Quaternion mid = Quaternion::Lerp(a, b, 0.5f);
  ExpectSameRotation(mid, Quaternion::identity());
  EXPECT_NEAR(Quaternion::Dot(mid, mid), 1.0f, 1e-6f);
  ExpectSameRotation(Quaternion::Lerp(a, b, 2.0f), b);  // t clamped
  // The target is 90 degrees away and the step is limited to 30, so the turn stops at a third of
  // the way.
  ExpectSameRotation(Quaternion::RotateTowards(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 30),
                     Quaternion::Euler(0, 30, 0));
}

TEST(Scalars, RoundHalvesToEven) {
  // Rounding halves away from zero would fail here: 0.5 would give 1 and 2.5 would give 3.
  const std::pair<float, float> cases[] = {{0.5f, 0.0f},  {1.5f, 2.0f},   {2.5f, 2.0f}, {3.5f, 4.0f},
                                           {-0.5f, -0.0f}, {-1.5f, -2.0f}, {-2.5f, -2.0f}, {2.4f, 2.0f},
                                           {2.6f, 3.0f},  {-2.6f, -3.0f}};
  for (auto [in, out] : cases) {
    EXPECT_EQ(Mathf::Round(in), out) << in;
    EXPECT_EQ(Mathf::RoundToInt(in), static_cast<int>(out)) << in;
  }
  // Needed as a separate check because 0.0 and -0.0 compare equal, so the table alone cannot tell
  // whether the sign is kept.
  EXPECT_TRUE(std::signbit(Mathf::Round(-0.5f)));
}

TEST(Scalars, InterpolationAndWrappingHelpers) {
  EXPECT_EQ(Mathf::Lerp(2, 4, 1.5f), 4.0f);  // clamped
  EXPECT_EQ(Mathf::LerpUnclamped(2, 4, 1.5f), 5.0f);
  EXPECT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
  // An empty range gives 0 and not the result of a division by zero.
  EXPECT_EQ(Mathf::InverseLerp(2, 2, 3), 0.0f);
  // A negative input wraps up into the range from 0 to the length: -1 + 3 = 2. A plain fmod would
  // leave -1.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 3.0f), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(7.0f, 3.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.0f);
  // Exactly half a turn could be reported with either sign; it comes out as +180.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 190), 180.0f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
  // The curve is 3t^2 - 2t^3, which for t = 0.25 is 0.15625, so the result is 1.5625.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 10 * (3 * 0.0625f - 2 * 0.015625f));
  EXPECT_EQ(Mathf::MoveTowards(1, 5, 1.5f), 2.5f);
  // A step larger than what is left stops at the target and does not overshoot to 2.5.
  EXPECT_EQ(Mathf::MoveTowards(1, 2, 1.5f), 2.0f);
  // The distance is 5, so a step of 2.5 goes half the way along the line, not 2.5 on each axis.
  ExpectNear(Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 2.5f), {1.5f, 2, 0});
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
}

TEST(Matrices, TrsInverseAndProductsAgreeWithQuaternions) {
  // The scale differs on each axis, so applying scale and rotation in the wrong order changes the
  // result.
  const Vector3 t{3, -2, 5}, s{2, 0.5f, 1.5f};
  const Quaternion r = Quaternion::Euler(30, 60, -20);
  Matrix4x4 trs = Matrix4x4::TRS(t, r, s);
  Matrix4x4 composed = Matrix4x4::Translate(t) * Matrix4x4::Rotate(r) * Matrix4x4::Scale(s);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(trs.m[i], composed.m[i], 1e-5f);
  const Vector3 p{0.7f, -1.2f, 4.0f};
  ExpectNear(trs.MultiplyPoint3x4(p), t + r * Vector3::Scale(s, p));
  // A vector is scaled and rotated but not moved, unlike the point above.
  ExpectNear(trs.MultiplyVector(p), r * Vector3::Scale(s, p));
  Matrix4x4 id = trs * trs.inverse();
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) EXPECT_NEAR(id(row, col), row == col ? 1.0f : 0.0f, 1e-5f);
  ExpectNear(trs.inverse().MultiplyPoint3x4(trs.MultiplyPoint3x4(p)), p, 1e-4f);
  // Element 7 lies off the diagonal, so one transpose moves it and the second has to bring it
  // back.
  EXPECT_EQ(trs.transpose().transpose().m[7], trs.m[7]);
  // The projection keeps the near plane at -1 and the far plane at +1.
  Matrix4x4 proj = Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.5f, 100);
  // The points in view have positive z, since the camera looks along +z. MultiplyPoint divides by
  // w, which these depths need.
  EXPECT_NEAR(proj.MultiplyPoint({0, 0, 0.5f}).z, -1.0f, 1e-5f);
  EXPECT_NEAR(proj.MultiplyPoint({0, 0, 100}).z, 1.0f, 1e-4f);
}

TEST(Geometry, PlanesRaysAndBounds) {
  Plane ground(Vector3::up(), Vector3{0, 1, 0});
  float enter = 0;
  // The direction has length 2, yet enter is 5 - 1 = 4: a distance in world units, not a multiple
  // of the vector passed in, which would be 2.
  EXPECT_TRUE(ground.Raycast(Ray({0, 5, 0}, {0, -2, 0}), enter));
  EXPECT_FLOAT_EQ(enter, 4.0f);
  // A ray parallel to the plane does not hit it, and neither does one pointing away from it.
  EXPECT_FALSE(ground.Raycast(Ray({0, 5, 0}, {1, 0, 0}), enter));
  EXPECT_FALSE(ground.Raycast(Ray({0, 5, 0}, {0, 1, 0}), enter));
  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({3, 4, 3}), 3.0f);
  // The second argument is the full size, so the box reaches 1 from its centre on each axis.
  // Encapsulating x = 3 then moves only the right side, from 1 to 3.
  Bounds b({0, 0, 0}, {2, 2, 2});
  b.Encapsulate(Vector3{3, 0, 0});
  ExpectNear(b.min(), {-1, -1, -1});
  ExpectNear(b.max(), {3, 1, 1});
  EXPECT_TRUE(b.Contains({2.5f, 0, 0}));
  EXPECT_FALSE(b.Intersects(Bounds({10, 0, 0}, {1, 1, 1})));
  Rect rc(0, 0, 10, 5);
  EXPECT_TRUE(rc.Contains({0, 0}));
  EXPECT_FALSE(rc.Contains({10, 2}));  // right edge excluded
  // 0.5 * 255 is 127.5, which becomes 128, so channels are rounded and not cut off.
  EXPECT_EQ(Color(1, 0.5f, 0, 1).ToColor32(), (Color32{255, 128, 0, 255}));
}

}  // namespace
}  // namespace ovalon
