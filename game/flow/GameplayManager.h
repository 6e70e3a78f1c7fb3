#pragma once
// The game flow: it sets the state the game is in (main menu, pit lane, playing, ended), the selected mode
// and the run's phase (RunState, which the rest of the game reads), and holds the procedures that move
// between them: the menu, the pit lane, the livery booth, the demonstration drive, a run's counted-down
// start, its end with the payout, and the resume of an ended run. It hears the player's wreck from the run's
// event hub and ends the run there.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "game/core/CountdownLabel.h"
#include "game/core/RunState.h"
#include "game/core/Singleton.h"
#include "game/events/RunEvents.h"

namespace ovalon {

class ActionCamera;
class CarPhysics;
class GameObject;
class RacerController;


class GameplayManager : public Singleton<GameplayManager>, public RunEventListener {
 public:
  using GameState = ovalon::GameState;
  using GameMode = ovalon::GameMode;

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
  // The in-run overlay, shown from "Go!" to the end of the run.
  GameObject* RunUI = nullptr;
  CountdownLabel* RunCountdown = nullptr;
  // The new-high-score badge of the run-ended screen.
  GameObject* highScore = nullptr;
  // The payout of the last ended run.
  int coinEarnings = 0;
  int sponsorEarnings = 0;

  // ---- Accessors (the run state's) ----
  static GameState CurrentState() { return RunState::state(); }
  static GameMode CurrentMode() { return RunState::mode(); }
  static bool isPlaying() { return RunState::isPlaying(); }
  static bool isEnded() { return RunState::isEnded(); }
  static bool isRunning() { return RunState::isRunning(); }
  // Playing and past "Go!".
  static bool isRunStarted() { return RunState::isRunStarted(); }
  static bool isDirtTrack() { return RunState::isDirtTrack(); }
  static bool isRightTurn() { return RunState::isRightTurn(); }
  static bool isRightTurnRunning() { return RunState::isRightTurnRunning(); }
  static bool isRightTurnPlaying() { return RunState::isRightTurnPlaying(); }
  // The player's car exists and is active.
  static bool playerActive();
  // The selected mode's start angle.
  float PlayerStartTheta() const { return RunState::modeInfo().startTheta; }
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

  void SetInstance() override;
  void OnDestroy() override;
  // The player's car was wrecked: the run ends.
  void On(const PlayerWrecked& e) override;
  // The window closes: a run under way is paid as the menu pays it, and the save is written.
  void OnApplicationQuit() override;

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
  // "3", "2", "1" a second apart, in game time or in real time, then "Go!".
  Routine CountDown(bool realtime);

  RoutineHandle m_startRoutine;
  RoutineHandle m_resumeRoutine;
  std::string m_countdownText;
};

}  // namespace ovalon
