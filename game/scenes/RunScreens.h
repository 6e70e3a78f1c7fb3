#pragma once
// What the run screens do: racing from the main menu, pausing a run and leaving the pause (with the
// countdown, or for the menu), and the run-ended screen's choices (continue the run for cash, race again,
// back to the menu). The keyboard works on every screen: Enter, Escape, P and C.
//
// A screen leaves through its transitions before the next one shows (the pause at once stops the clock,
// then the overlay leaves and the pause screen comes). While a panel moves the canvas takes no touches and
// the keys do nothing either; a choice made is checked again when its panel has left.
#include <string>

#include "engine/core/Behaviour.h"
#include "game/data/GameSettings.h"

namespace ovalon {

class Button;
class GameObject;
class GameplayCanvas;
class Image;
class MenuController;
class MenuHub;
class Text;
class GraphicRaycaster;
class UITransitionGroup;

class RunScreens : public Behaviour {
 public:
  GameplayCanvas* canvas = nullptr;
  // The main menu's controls (its keys are read here too, so that one key press does one thing).
  MenuController* menu = nullptr;
  // The menu screens' hub: its screens count as the menu, and it reads the keys there first.
  MenuHub* hub = nullptr;
  // The screens' indexes on the canvas.
  int mainMenuScreen = 0;
  int gameplayScreen = 1;
  int pauseScreen = 2;
  int runEndedScreen = 3;

  // The run-ended screen's widgets.
  Button* continueButton = nullptr;
  Text* continueNote = nullptr;
  Text* wreckCause = nullptr;
  Text* laps = nullptr;
  Text* cash = nullptr;
  // The run summary (score, coins, sponsor, total), written by its DisplayScore.
  Text* summary = nullptr;
  // The transitions of the run's overlay, the pause screen and the run-ended screen.
  UITransitionGroup* overlay = nullptr;
  UITransitionGroup* pausePanel = nullptr;
  UITransitionGroup* runEndedPanel = nullptr;

  // Shows the gameplay screen and starts a run (from the menu or the run-ended screen).
  void Race();
  // Pauses a started run on the gameplay screen; refused during the countdowns and after the run.
  bool PauseRun();
  // From the pause screen: back to the run through the countdown.
  void ResumeRun();
  // From the pause or run-ended screen. A run still under way ends first (paid out once) through the game
  // flow's StopRun.
  void ReturnToMenu();
  // The paid resume offer of the run-ended screen.
  void Continue();
  // The player's cash covers the resume and it is still allowed.
  static bool CanContinue();
  // The words the run-ended screen gives a wreck.
  static const char* WreckCauseText(int cause);
  // A panel of the canvas is moving: touches and keys wait.
  bool isMoving() const;

  void Update() override;

 private:
  bool Showing(int screen) const;
  bool ShowingMenu() const;
  // Plays the exit transition of the shown screen's panel (at once when it has none), then `next`.
  void Leave(UITransitionGroup* panel, void (RunScreens::*next)());
  void StartRace();
  void ShowPause();
  void ShowRunAfterPause();
  void ShowMenu();
  void TakeResume();
  void KeepScreenWithState();
  void HandleKeys();
  void UpdateRunEnded();

  int m_shownCash = -1;
  int m_shownLaps = -1;
  int m_shownCause = -100;
  int m_shownContinue = -1;
  GraphicRaycaster* m_raycaster = nullptr;
};

// The overlay's speed (in the units of the settings), run time and lap. Text changes only when the shown number changes.
class RunHud : public Behaviour {
 public:
  Text* speedLabel = nullptr;
  Text* timeLabel = nullptr;
  Text* lapLabel = nullptr;

  void Update() override;

 private:
  int m_speed = -1;
  SpeedUnits m_units = SpeedUnits::Kmh;
  int m_seconds = -1;
  int m_lap = -1;
  char m_buffer[32] = {};
};

}  // namespace ovalon
