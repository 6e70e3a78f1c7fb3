#pragma once
// The game's demonstration drive: the gameplay scene with a run started at once (as the "Race" button
// starts it) and an autopilot finger on the engine's input that keeps the player's car near the middle lane;
// after a wreck, once the game is back in the menu, the next run starts. A headless demonstration is a pure
// function of its seed and frame dt, summed up with the laps driven and a checksum of the scene.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"

namespace ovalon {

class SimInput;

struct DemoSummary {
  int frames = 0;
  int64_t fixedSteps = 0;
  double gameTime = 0;
  int laps = 0;
  int runs = 0;
  uint64_t checksum = 0;
};

// Picks the mode, starts runs and, with an input to drive, drives them. Laps count each crossing of the start
// line in the driving direction during a run.
class Autopilot : public Behaviour {
 public:
  // The input it presses (null: the player drives).
  SimInput* input = nullptr;
  // The mode chosen once the game flow has started (-1: leave it).
  int mode = -1;
  // Start a run at once, and keep starting runs: from the main menu, or a few seconds after a wreck.
  bool race = true;
  bool keepRacing = true;
  // The lane it keeps to (width fraction).
  float lane = 0.5f;

  int laps() const { return m_laps; }
  int runs() const { return m_runs; }

  void Update() override;

 private:
  bool m_modeSet = false;
  int m_laps = 0;
  int m_runs = 0;
  float m_lastRelative = -1;
  // Real seconds the run-ended screen has been up.
  float m_ended = 0;
  static constexpr float kRaceAgainAfter = 3.0f;
};

// Adds an autopilot to the loaded gameplay scene; with an input it becomes the engine's input source.
Autopilot* AddAutopilot(SimInput* input, int mode, bool race, bool keepRacing);
// Loads the gameplay scene, races for `seconds` of game time at a fixed frame dt with the autopilot, and
// sums it up. The save store lives in a temporary folder meanwhile.
DemoSummary RunDemo(double seconds, double dt, int seed, int mode = 0);
// FNV-1a over every transform (scene order) and the random state.
uint64_t SceneChecksum();

}  // namespace ovalon
