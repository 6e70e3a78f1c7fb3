/*
 * Implements the xoshiro256** generator over one process-wide state, so each draw moves the
 * sequence on for all callers. The float, range and geometry helpers take their bits from Next, so
 * restoring a saved state repeats their results.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace ovalon {

namespace {
Random::State g_state = {{0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull}};

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::InitState(int seed) {
  uint64_t x = static_cast<uint64_t>(static_cast<int64_t>(seed));
  // SplitMix advances x on each call, so even seed 0 fills the state with differing words; an
  // all-zero state would yield only zeros.
  for (auto& s : g_state.s) s = SplitMix(x);
}

Random::State Random::state() { return g_state; }
void Random::SetState(const State& s) { g_state = s; }

uint64_t Random::Next() {
  uint64_t* s = g_state.s;
  uint64_t result = Rotl(s[1] * 5, 7) * 9;
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

float Random::value() {
  // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
  uint32_t bits = static_cast<uint32_t>(Next() >> 40);
  return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float a, float b) {
  // Weighted form, so that value() == 1 gives exactly b (a + (b - a) * 1 can round past b).
  float t = value();
  float r = a * (1.0f - t) + b * t;
  float lo = a < b ? a : b, hi = a < b ? b : a;
  return r < lo ? lo : (r > hi ? hi : r);
}

int Random::Range(int a, int b) {
  // Also keeps the modulo below from dividing by zero.
  if (a == b) return a;
  int64_t lo = a < b ? a : b;
  // Computed in 64 bits because the span can exceed int. Range(5, 2) has span 3, so r is 0 to 2
  // and the result 5, 4 or 3.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(a < b ? b : a) - lo);
  uint64_t r = Next() % span;
  // [a, b) when a < b; (b, a] when a > b.
  return a < b ? static_cast<int>(lo + static_cast<int64_t>(r)) : static_cast<int>(static_cast<int64_t>(a) - static_cast<int64_t>(r));
}

Vector2 Random::insideUnitCircle() {
  float angle = value() * 2.0f * 3.14159265358979f;
  // Area grows with the square of the radius, so the square root keeps points from crowding the
  // centre.
  float radius = std::sqrt(value());
  return {std::cos(angle) * radius, std::sin(angle) * radius};
}

Vector3 Random::onUnitSphere() {
  float z = Range(-1.0f, 1.0f);
  float angle = value() * 2.0f * 3.14159265358979f;
  float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
  return {r * std::cos(angle), r * std::sin(angle), z};
}

// Volume grows with the cube of the radius, hence the cube root.
Vector3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

}  // namespace ovalon
