#pragma once
// Where the game stands, for every part of the game to read: the state (main menu, pit lane, playing,
// ended), the selected mode and its record, and the phase of a run (counting down to "Go!", racing, or
// counting down to a resume's "Go!"). Only the game flow writes it; everything else reads. It belongs to the
// scene that is playing: a change ties it to the active scene, and when that scene goes it is back to main
// menu, Ovalon, no phase.
//
//   RunState::isPlaying()      a run is being played (its countdown included)
//   RunState::isRunStarted()   playing and past "Go!"
//   RunState::modeInfo().dirt  the selected mode's record
#include "game/core/GameMode.h"
#include "game/core/SceneScope.h"

namespace ovalon {

// The phase of a run beside the game state: what the countdowns and the racing part of it are.
enum class RunPhase : int32_t { None = 0, Countdown = 1, Racing = 2, ResumeCountdown = 3 };

class RunState {
 public:
  static GameState state() { return s_state; }
  static GameMode mode() { return s_mode; }
  static RunPhase phase() { return s_phase; }
  // The selected mode's record (looked up once per mode change: every car asks it every physics step).
  static const GameModeInfo& modeInfo() {
    if (!s_info) s_info = &GameModes::Get(s_mode);
    return *s_info;
  }

  static bool isPlaying() { return s_state == GameState::Playing; }
  static bool isEnded() { return s_state == GameState::Ended; }
  static bool isRunning() { return isPlaying() || isEnded(); }
  static bool isRunStarted() { return isPlaying() && s_phase == RunPhase::Racing; }
  static bool isDirtTrack() { return modeInfo().dirt; }
  static bool isRightTurn() { return modeInfo().rightTurn; }
  static bool isRightTurnRunning() { return isRightTurn() && isRunning(); }
  static bool isRightTurnPlaying() { return isRightTurn() && isPlaying(); }
  // +1 when the selected mode goes round with rising theta, -1 with falling theta.
  static float direction() { return modeInfo().direction(); }

  // ---- The game flow's ----
  static void SetState(GameState state) {
    s_state = state;
    s_scope.BindToActiveScene();
  }
  static void SetMode(GameMode mode) {
    s_mode = mode;
    s_info = nullptr;
    s_scope.BindToActiveScene();
  }
  static void SetPhase(RunPhase phase) {
    s_phase = phase;
    s_scope.BindToActiveScene();
  }
  // Main menu, Ovalon, no run: how a new gameplay scene starts.
  static void Reset() {
    s_state = GameState::MainMenu;
    s_mode = GameMode::Ovalon;
    s_info = nullptr;
    s_phase = RunPhase::None;
  }

 private:
  static inline GameState s_state = GameState::MainMenu;
  static inline GameMode s_mode = GameMode::Ovalon;
  static inline RunPhase s_phase = RunPhase::None;
  // Points into the modes' table, whose records stay where they are when they are read again.
  static inline const GameModeInfo* s_info = nullptr;
  static void ResetWithScene(void*) { Reset(); }
  static inline SceneScope s_scope{&ResetWithScene};
};

}  // namespace ovalon
