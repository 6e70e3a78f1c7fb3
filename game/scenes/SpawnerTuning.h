#pragma once
// The spawner's tuning and the pit lane's layout, read from assets/spawner.json. A missing or malformed
// value throws AssetError naming the file and the field.
#include <string_view>

#include "engine/math/Vector.h"

namespace ovalon {

struct SpawnerTuning {
  int racerCount = 0;
  // A racer's speed differs from the player's by a random offset in this range (m/s).
  float minSpeedVariance = 0, maxSpeedVariance = 0;
  float formationSpeed = 0;
  int formationCount = 0;
  // Lateral slots of a powerup row, and the crates in the pool.
  int powerupCount = 0;
  int crateCount = 0;
  struct PitLane {
    // Radians before (entrance) and after (exit) the stalls' centre, in the racers' driving direction.
    float entranceBefore = 0, exitAfter = 0;
    // The entrance reaches this fraction of the track width out from the inner edge.
    float entranceWidth = 0;
    // Length of the triggers along the track (m).
    float triggerDepth = 0;
    // The pit-stop zone on the pit lane along the stalls.
    float stopLength = 0, stopWidth = 0;
    // A pit box (width, height, depth) and how far behind its stall's centre it stands.
    Vector3 boxSize{1.2f, 1.1f, 0.8f};
    float boxBehind = 0;
  } pitLane;
  struct Whoosh {
    float depth = 0, height = 0;
  } whoosh;

  static SpawnerTuning Load(std::string_view asset = "spawner");
};

}  // namespace ovalon
