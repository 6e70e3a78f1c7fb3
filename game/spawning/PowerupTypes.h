#pragma once
// The eight powerups of a run, as the boxes on the track carry them and the powerup slots hold them.
#include <cstdint>
#include <string_view>

namespace ovalon {

enum class PowerupTypes : int32_t {
  None = -1,
  Repair = 0,
  Metal = 1,
  Bomb = 2,
  Shrink = 3,
  Multiplier = 4,
  Ice = 5,
  Magnet = 6,
  Turbo = 7,
};

// "Repair", "Metal", "Bomb", "Shrink", "Multiplier", "Ice", "Magnet", "Turbo"; "None" otherwise (logs).
std::string_view PowerupTypeName(int type);

}  // namespace ovalon
