#pragma once
// The spawner's tuning and the pit lane's layout, read from assets/spawner.json. A missing or malformed
// value throws AssetError naming the file and the field.
#include <string_view>

#include "engine/math/Vector.h"

namespace ovalon {

struct SpawnerTuning {
  int racerCount = 20;
  // A racer's speed differs from the player's by a random offset in this range (m/s).
  float minSpeedVariance = 1.0f, maxSpeedVariance = 5.0f;
  float formationSpeed = 50.0f;
  int formationCount = 40;
  // Lateral slots of a powerup row, and the crates in the pool.
  int powerupCount = 3;
  int crateCount = 4;
  struct PitLane {
    // Radians before (entrance) and after (exit) the stalls' centre, in the racers' driving direction.
    float entranceBefore = 0.9f, exitAfter = 0.9f;
    // The entrance reaches this fraction of the track width out from the inner edge.
    float entranceWidth = 0.2f;
    // Length of the triggers along the track (m).
    float triggerDepth = 3.0f;
    // The pit-stop zone on the pit lane along the stalls.
    float stopLength = 30.0f, stopWidth = 6.0f;
    // A pit box (width, height, depth) and how far behind its stall's centre it stands.
    Vector3 boxSize{1.2f, 1.1f, 0.8f};
    float boxBehind = 3.6f;
  } pitLane;
  struct Whoosh {
    float depth = 2.0f, height = 4.0f;
  } whoosh;

  static SpawnerTuning Load(std::string_view asset = "spawner");
};

}  // namespace ovalon
