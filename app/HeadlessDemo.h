#pragma once
// The demonstration scene the runner plays until the game's own scenes exist: a few cars lapping an oval,
// pacing themselves with routines, and a checksum of the scene for reproducibility checks.
#include <cstdint>
#include <string>

namespace ovalon {

class Scene;

struct DemoSummary {
  int frames = 0;
  int64_t fixedSteps = 0;
  double gameTime = 0;
  int laps = 0;
  uint64_t checksum = 0;
};

// Registers the scene "Demo" (cars, pit light) with the scene manager.
void RegisterDemoScene();
// Loads the demo, runs it at a fixed frame dt until `seconds` of game time have passed, and sums it up.
DemoSummary RunDemo(double seconds, double dt, int seed);
// FNV-1a over every transform (scene order) and the random state.
uint64_t SceneChecksum();

}  // namespace ovalon
