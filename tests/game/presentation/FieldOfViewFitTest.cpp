#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"
#include "game/presentation/FieldOfViewFit.h"

namespace ovalon::test {
namespace {

float HorizontalFov(float vertical, float aspect) {
  return 2.0f * std::atan(std::tan(vertical * 0.5f * Mathf::Deg2Rad) * aspect) * Mathf::Rad2Deg;
}

TEST(FieldOfViewFitTest, NarrowScreensKeepTheReferenceWidthUpToTheCeilingAndWideOnesKeepTheirAngle) {
  constexpr float kVertical = 62.0f, kReference = 4.0f / 3.0f, kCeiling = 90.0f;
  const float referenceWidth = HorizontalFov(kVertical, kReference);
  struct Case {
    float aspect;
    bool widened, capped;
  };
  const Case cases[] = {
      {21.0f / 9.0f, false, false}, {16.0f / 9.0f, false, false}, {4.0f / 3.0f, false, false},
      {1.0f, true, false},          {3.0f / 4.0f, true, true},    {9.0f / 16.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    const float v = FieldOfViewFit::VerticalFor(kVertical, kReference, kCeiling, c.aspect);
    if (!c.widened) {
      EXPECT_FLOAT_EQ(v, kVertical);
    } else if (!c.capped) {
      EXPECT_GT(v, kVertical);
      EXPECT_NEAR(HorizontalFov(v, c.aspect), referenceWidth, 1e-3f);
    } else {
      EXPECT_FLOAT_EQ(v, kCeiling);
      // Still far wider than the bare angle gave (under 37 degrees across at 9:16).
      EXPECT_GT(HorizontalFov(v, c.aspect), HorizontalFov(kVertical, c.aspect) + 20.0f);
    }
  }
  // A ceiling below the camera's own angle never narrows it; a degenerate screen leaves it alone.
  EXPECT_FLOAT_EQ(FieldOfViewFit::VerticalFor(62.0f, kReference, 40.0f, 0.5f), 62.0f);
  EXPECT_FLOAT_EQ(FieldOfViewFit::VerticalFor(62.0f, kReference, kCeiling, 0.0f), 62.0f);
}

}  // namespace
}  // namespace ovalon::test
