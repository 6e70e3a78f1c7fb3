#pragma once
// The input of a headless run, frame by frame (which SimButtons were down), with what else the run needs to
// be played again the same way: mode, seed, frame dt, duration, restarts, the resume taken at the first
// wreck and the starting cash (those two lines only when set). Stored as a small text file of run lengths:
//
//   ovalon-input 1
//   mode Ovalon
//   seed 1
//   dt 0.016666666666666666
//   seconds 300
//   restart 0
//   resume_once 1  <- optional
//   cash 5000      <- optional
//   bot lane:0.5
//   frames 18000
//   0 240          <- buttons, frames: 240 frames with nothing down
//   1 35           <- 35 frames with the finger down
//   ...
//   end
#include <cstdint>
#include <string>
#include <vector>

namespace ovalon {

// How a headless run is played, whoever drives it: what the simulator is asked for and what a recording
// keeps so that its replay plays the same run again.
struct RunSetup {
  // The longest run there is: 10 million seconds of game time (almost four months).
  static constexpr double kMaxSeconds = 1.0e7;

  std::string mode = "Ovalon";  // Ovalon, Dustara or Mirrex
  int seed = 1;
  double dt = 1.0 / 60.0;       // fixed frame dt
  double seconds = 300.0;       // game-time limit
  // Start a new run after each wreck and keep going to the limit: once the game is back in the menu, or
  // 10 s after the wreck if it stays on the ended run.
  bool restart = false;
  // At the first wreck, take the resume offer (as the run-ended screen's button does, paying its price when
  // the cash covers it); the run then goes on to its next wreck.
  bool resumeOnce = false;
  // The cash the save store holds when the run starts; below 0: whatever it holds.
  int cash = -1;

  bool operator==(const RunSetup&) const = default;
};

struct InputTimeline {
  // The most frames a timeline holds (four days of game time at 60 frames per second).
  static constexpr int64_t kMaxFrames = int64_t(24) * 3600 * 60 * 4;

  RunSetup setup;
  std::string bot;  // the bot that drove the recorded run (information only)
  std::vector<uint8_t> frames;

  // The buttons of frame `index` (nothing down past the end).
  uint8_t At(size_t index) const { return index < frames.size() ? frames[index] : 0; }

  std::string ToText() const;
  // False with a message for anything that is not a timeline written by ToText.
  bool FromText(const std::string& text, std::string* error);
  // Writes the file whole or not at all (FileOutput). False with a message.
  bool Save(const std::string& path, std::string* error) const;
  // Reads no more than a timeline can hold. False with a message.
  bool Load(const std::string& path, std::string* error);
};

}  // namespace ovalon
