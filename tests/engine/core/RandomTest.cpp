// The process-wide generator: ends of the ranges, state save/restore, seeding.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"

namespace ovalon::test {
namespace {

// xoshiro256** returns rotl(s[1] * 5, 7) * 9: a state that makes the next raw draw exactly `raw`.
Random::State StateForNextDraw(uint64_t raw) {
  auto inverse = [](uint64_t a) {  // a odd: Newton's iteration for the inverse mod 2^64
    uint64_t x = a;
    // An odd number is its own inverse in the lowest 3 bits, and each round doubles the correct
    // bits: 3, 6, 12, 24, 48, 96. Five rounds cover 64 bits, so six are enough.
    for (int i = 0; i < 6; ++i) x *= 2 - a * x;
    return x;
  };
  uint64_t v = raw * inverse(9);
  v = (v >> 7) | (v << 57);  // rotr 7
  // The steps of the output are undone last to first: times 9, the rotation, times 5. The other
  // three words do not affect this draw, but they keep the state from being all zero, where the
  // generator would stick.
  return {{0x1234, v * inverse(5), 0x5678, 0x9abc}};
}

TEST(RandomTest, RawDrawsMapToBothEndsOfValueAndFloatRanges) {
  Random::State saved = Random::state();
  Random::SetState(StateForNextDraw(0x123456789abcdefull));
  EXPECT_EQ(Random::Next(), 0x123456789abcdefull);  // the helper is right

  // The last two rows show that only the top 24 bits count: all set gives exactly 1, all clear
  // gives exactly 0, whatever the lower 40 hold.
  const struct {
    uint64_t raw;
    float value;
  } ends[] = {{0, 0.0f}, {~0ull, 1.0f}, {0xFFFFFF0000000000ull, 1.0f}, {0x000000FFFFFFFFFFull, 0.0f}};
  for (auto e : ends) {
    Random::SetState(StateForNextDraw(e.raw));
    EXPECT_EQ(Random::value(), e.value);
    Random::SetState(StateForNextDraw(e.raw));
    // Compared exactly, because scaling and adding in floats can miss the upper end by a rounding
    // step.
    EXPECT_EQ(Random::Range(0.1f, 0.7f), e.value == 0.0f ? 0.1f : 0.7f);
    Random::SetState(StateForNextDraw(e.raw));
    EXPECT_EQ(Random::Range(-3.3f, 12.9f), e.value == 0.0f ? -3.3f : 12.9f);
  }
  Random::SetState(saved);
}

TEST(RandomTest, IntegerRangesExcludeTheTop) {
  Random::InitState(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
  EXPECT_EQ(Random::Range(5, 5), 5);
  for (int i = 0; i < 200; ++i) {
    int v = Random::Range(7, 3);  // reversed: (3, 7]
    ASSERT_GT(v, 3);
    ASSERT_LE(v, 7);
  }
  // The largest raw draw on the widest range, whose width of 2^32 - 1 does not fit in an int.
  Random::SetState(StateForNextDraw(~0ull));
  EXPECT_LT(Random::Range(INT32_MIN, INT32_MAX), INT32_MAX);
}

TEST(RandomTest, StateRestoresExactlyAndSeedsReproduce) {
  Random::InitState(7);
  float first[8];
  for (float& f : first) f = Random::value();
  Random::InitState(7);
  for (float f : first) EXPECT_EQ(Random::value(), f);

  Random::State mid = Random::state();
  // Declarators are evaluated left to right, so a is the first draw after mid and b the second.
  int a = Random::Range(0, 1000000), b = Random::Range(0, 1000000);
  // A seeded draw in between, then back.
  Random::State saved = Random::state();
  Random::InitState(99);
  Random::value();
  Random::SetState(saved);
  Random::SetState(mid);
  EXPECT_EQ(Random::Range(0, 1000000), a);
  EXPECT_EQ(Random::Range(0, 1000000), b);

  Random::InitState(8);
  EXPECT_NE(Random::value(), first[0]);
  for (int i = 0; i < 100; ++i) EXPECT_LE(Random::insideUnitCircle().sqrMagnitude(), 1.0f + 1e-6f);
}

}  // namespace
}  // namespace ovalon::test
