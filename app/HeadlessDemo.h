#pragma once
// The game's demonstration drive: runs started at once (as the "Race" button starts them) and again after
// each wreck, with the simulator's lane bot holding the finger. Headless it is a simulator run
// (game/sim/Simulator.h) with restarts, a pure function of its mode, seed and frame dt, summed up with the
// laps driven and a checksum of the scene. In a window the autopilot below does the same on the engine's
// input for the game the player watches.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "game/core/GameMode.h"
#include "game/sim/Bot.h"
#include "game/sim/InputTimeline.h"

namespace ovalon {

class SimInput;

struct DemoSummary {
  int frames = 0;
  int64_t fixedSteps = 0;
  double gameTime = 0;
  int laps = 0;  // laps completed in all the runs
  int runs = 0;
  uint64_t checksum = 0;
};

// The lane the demonstration's bot keeps to (width fraction).
inline constexpr float kDemoLane = 0.5f;

// Picks the mode, starts runs and, with an input to drive, lets the lane bot drive them.
class Autopilot : public Behaviour {
 public:
  // The input it presses (null: the player drives).
  SimInput* input = nullptr;
  // The mode chosen once the game flow has started (none: leave it).
  std::optional<GameMode> mode;
  // Start a run at once, and keep starting runs: from the main menu, or a few seconds after a wreck.
  bool race = true;
  bool keepRacing = true;

  void Update() override;

 private:
  LaneBot m_bot{kDemoLane};
  bool m_modeSet = false;
  int m_runs = 0;
  int m_frames = 0;
  // Real seconds the run-ended screen has been up.
  float m_ended = 0;
  static constexpr float kRaceAgainAfter = 3.0f;
};

// Adds an autopilot to the loaded gameplay scene; with an input it becomes the engine's input source.
Autopilot* AddAutopilot(SimInput* input, std::optional<GameMode> mode, bool race, bool keepRacing);
// Races for `setup.seconds` of game time as a simulator run of the gameplay scene with the demonstration's
// lane bot and a new run after each wreck (whatever `setup.restart` says), and sums it up. The save store
// lives in `dataDir`, or with an empty one in a temporary folder meanwhile. False with a message when the
// run cannot begin.
bool RunDemo(const RunSetup& setup, const std::string& dataDir, DemoSummary& summary, std::string* error);
// FNV-1a over every transform (scene order) and the random state.
uint64_t SceneChecksum();

}  // namespace ovalon
