#pragma once
// The noise of synthesised sounds: a small xorshift generator of their own, so that making a sound never
// touches the game's random state (a run plays the same with or without sound).
#include <cstdint>

namespace ovalon {

class SoundNoise {
 public:
  // A seed of 0 (which xorshift cannot leave) starts from a fixed state instead.
  explicit SoundNoise(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
  uint32_t Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }
  // Uniform in [-1, 1).
  float Bipolar() { return static_cast<float>(Next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
  // Uniform in [0, 1).
  float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }

 private:
  uint32_t m_state;
};

}  // namespace ovalon
