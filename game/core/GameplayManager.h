#pragma once
// The game flow: which state the game is in (main menu, pit lane, playing, ended), which mode is selected,
// and the procedures that move between them: the menu, the pit lane, the livery booth, the demonstration
// drive, a run's counted-down start, its end with the payout, and the resume of an ended run. Every other
// part of the game reads the state through the accessors here.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "game/core/Singleton.h"

namespace ovalon {

class ActionCamera;
class CarPhysics;
class GameObject;
class RacerController;

// The label that counts a start down ("3", "2", "1", "Go!"). The scene gives it a widget; without one the
// flow runs all the same (the shown text stays readable on the manager). "Go!" is the last text of a start:
// the widget lets it fade on its own; Hide comes at the next start.
class CountdownLabel {
 public:
  virtual ~CountdownLabel() = default;
  virtual void Show(std::string_view text) = 0;
  virtual void Hide() = 0;
};

class GameplayManager : public Singleton<GameplayManager> {
 public:
  enum class GameState : int32_t { MainMenu = 0, PitLane = 1, Playing = 2, Ended = 3 };
  enum class GameMode : int32_t { Ovalon = 0, Dustara = 1, Mirrex = 2 };

  static inline GameState CurrentState = GameState::MainMenu;
  static inline GameMode CurrentMode = GameMode::Ovalon;

  // ---- Scene references ----
  ActionCamera* m_actionCamera = nullptr;
  // The four camera rigs; exactly one is active at a time.
  GameObject* m_gameplayCamera = nullptr;
  GameObject* m_carChooserCamera = nullptr;
  GameObject* m_menuCamera = nullptr;
  GameObject* m_customizationCamera = nullptr;
  // The AI driver on the player's car (added on first need) and the car's physics (looked up on first need).
  RacerController* m_playerCarAI = nullptr;
  CarPhysics* m_carPhysics = nullptr;
  // Paved and dirt scenery; exactly one is active.
  GameObject* StandardTrack = nullptr;
  GameObject* dirtTrack = nullptr;
  // Start angles per mode, radians (scene tuning).
  float LeftTurnStartTheta = -0.7853982f;
  float DirtTrackStartTheta = -0.7853982f;
  float RightTurnStartTheta = 0.7853982f;
  // The in-run overlay, shown from "Go!" to the end of the run.
  GameObject* RunUI = nullptr;
  CountdownLabel* RunCountdown = nullptr;
  // The new-high-score badge of the run-ended screen.
  GameObject* highScore = nullptr;
  // The payout of the last ended run.
  int coinEarnings = 0;
  int sponsorEarnings = 0;

  // ---- Accessors ----
  static bool isPlaying() { return CurrentState == GameState::Playing; }
  static bool isEnded() { return CurrentState == GameState::Ended; }
  static bool isRunning() { return isPlaying() || isEnded(); }
  // Playing and past "Go!".
  static bool isRunStarted();
  static bool isDirtTrack() { return CurrentMode == GameMode::Dustara; }
  static bool isRightTurn() { return CurrentMode == GameMode::Mirrex; }
  static bool isRightTurnRunning() { return isRightTurn() && isRunning(); }
  static bool isRightTurnPlaying() { return isRightTurn() && isPlaying(); }
  // The player's car exists and is active.
  static bool playerActive();
  float PlayerStartTheta() const;
  int temporaryEarnings() const { return coinEarnings + sponsorEarnings; }
  // The countdown text on show ("" while the label is hidden).
  const std::string& countdownText() const { return m_countdownText; }

  // ---- Operations ----
  // Ovalon, main menu.
  void Initialize() override;
  void StartMenuAnimations();
  void SetGameMode(GameMode mode);
  void EnterPitLane();
  void TrackDriveMode();
  void EnterCustomizationBooth();
  // Starts the run-start routine (the state is Playing at once; the player drives from "Go!").
  void StartNewRun();
  // The car was wrecked: pays out and ends a run under way.
  void StopRun();
  void ForceStopRun();
  // Takes back the payout of the ended run and restarts it after a countdown in real time.
  void ResumeRun();
  // Clears the run's effects: pooled particles and the car's own effects.
  void ResetEffects();

  void OnDestroy() override;

  // The state's and mode's names as the logs show them.
  static std::string_view StateName(GameState state);
  static std::string_view ModeName(GameMode mode);

 private:
  // Changes the state and reports the change.
  void SetState(GameState state);
  // Makes sure the AI driver and the car physics of the player's car are known.
  void EnsurePlayerCar();
  void StopFlowRoutines();
  void ShowCountdown(std::string_view text);
  void HideCountdown();
  void ActivateOnlyCamera(GameObject* camera);
  void SetRunUIActive(bool active);
  // The player car's target speed and wrecked flag (the flag keeps a parked car from accelerating).
  void SetTargetSpeed(float speed);
  void SetWrecked(bool wrecked);
  // Stands the player's car still at a pose.
  void ParkPlayerCar(Vector3 position, Quaternion rotation);
  void ShowStandingPlayerCar();
  // Hands the car to its AI driver on the middle lane at an angle, at full speed, in the mode's direction.
  void PlaceOnStartLane(float theta);
  Routine RunStart();
  Routine RunResume();

  RoutineHandle m_startRoutine;
  RoutineHandle m_resumeRoutine;
  std::string m_countdownText;
  bool m_runUIShown = false;
};

}  // namespace ovalon
