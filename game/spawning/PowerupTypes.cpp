/*
 * Maps a powerup number to its log name by casting it to the enum; -1 and numbers without an
 * enumerator, such as 8, reach the default and give "None".
 */
#include "game/spawning/PowerupTypes.h"

namespace ovalon {

std::string_view PowerupTypeName(int type) {
  switch (static_cast<PowerupTypes>(type)) {
    case PowerupTypes::Repair: return "Repair";
    case PowerupTypes::Metal: return "Metal";
    case PowerupTypes::Bomb: return "Bomb";
    case PowerupTypes::Shrink: return "Shrink";
    case PowerupTypes::Multiplier: return "Multiplier";
    case PowerupTypes::Ice: return "Ice";
    case PowerupTypes::Magnet: return "Magnet";
    case PowerupTypes::Turbo: return "Turbo";
    default: return "None";
  }
}

}  // namespace ovalon
