#include "game/scenes/RunScreens.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Text.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PlayerHealth.h"
#include "game/data/GameData.h"
#include "game/data/GameSettings.h"
#include "game/flow/GameplayManager.h"
#include "game/flow/ResumeRunHelper.h"
#include "game/menus/UITransitionGroup.h"
#include "game/scenes/GameMenu.h"
#include "game/scenes/MenuHub.h"
#include "game/scenes/RunScreensWidgets.h"
#include "game/scoring/CounterText.h"
#include "game/scoring/GameplayCanvas.h"
#include "game/scoring/ScoreManager.h"

namespace ovalon {

using GM = GameplayManager;

bool RunScreens::Showing(int screen) const { return canvas && canvas->currentCanvas == screen; }

bool RunScreens::ShowingMenu() const {
  return Showing(mainMenuScreen) || (canvas && hub && hub->IsHubScreen(canvas->currentCanvas));
}

bool RunScreens::isMoving() const { return m_raycaster && m_raycaster->isInputHeld(); }

void RunScreens::Leave(UITransitionGroup* panel, void (RunScreens::*next)()) {
  // The panel lives on this canvas: when it goes, its callbacks go with it.
  if (panel && panel->gameObject()->activeInHierarchy() && panel->enabled())
    panel->TransitionOut([this, next] { (this->*next)(); });
  else
    (this->*next)();
}

void RunScreens::Race() {
  if (!GM::instance || !canvas) return;
  if (RunState::state() != GM::GameState::MainMenu && !Showing(runEndedScreen)) return;
  RunScreensWidgets::PlayClick();
  if (Showing(runEndedScreen)) Leave(runEndedPanel, &RunScreens::StartRace);
  else StartRace();
}

void RunScreens::StartRace() {
  if (!GM::instance || (RunState::state() != GM::GameState::MainMenu && !Showing(runEndedScreen))) return;
  canvas->ActivateCanvas(gameplayScreen);
  GM::instance->StartNewRun();
}

bool RunScreens::PauseRun() {
  // Not during the start and resume countdowns (the run has not started), not after the run.
  if (!canvas || canvas->isPaused || !Showing(gameplayScreen) || !GM::isRunStarted()) return false;
  RunScreensWidgets::PlayClick();
  // The game stands still at once; the overlay leaves over it, then the pause screen comes.
  canvas->Pause();
  Leave(overlay, &RunScreens::ShowPause);
  return true;
}

void RunScreens::ShowPause() {
  if (!Showing(gameplayScreen)) return;
  if (canvas->isPaused) canvas->ActivateCanvas(pauseScreen);
  // The pause was undone meanwhile: the overlay comes back.
  else if (overlay) overlay->TransitionIn();
}

void RunScreens::ResumeRun() {
  if (!canvas || !Showing(pauseScreen)) return;
  RunScreensWidgets::PlayClick();
  Leave(pausePanel, &RunScreens::ShowRunAfterPause);
}

void RunScreens::ShowRunAfterPause() {
  if (!Showing(pauseScreen)) return;
  canvas->ActivateCanvas(gameplayScreen);
  canvas->Unpause();
}

void RunScreens::ReturnToMenu() {
  if (!canvas || !GM::instance || !(Showing(pauseScreen) || Showing(runEndedScreen))) return;
  RunScreensWidgets::PlayClick();
  Leave(Showing(pauseScreen) ? pausePanel : runEndedPanel, &RunScreens::ShowMenu);
}

void RunScreens::ShowMenu() {
  if (!GM::instance || !(Showing(pauseScreen) || Showing(runEndedScreen))) return;
  // The clock runs again before the run ends, so that the menu's traffic drives.
  canvas->UnpauseInstantly();
  // A paused run ends here with its payout; an ended run was paid at its wreck.
  if (GM::isPlaying()) GM::instance->StopRun();
  GM::instance->StartMenuAnimations();
  canvas->ActivateCanvas(mainMenuScreen);
}

bool RunScreens::CanContinue() {
  const ResumeRunHelper* helper = ResumeRunHelper::instance;
  if (!helper || !helper->canResume || helper->inTutorial) return false;
  const int payout = GM::instance ? GM::instance->temporaryEarnings() : 0;
  return GameData::CanBuy(ResumeRunHelper::price() + payout);
}

void RunScreens::Continue() {
  if (!Showing(runEndedScreen) || !GM::isEnded() || !CanContinue()) return;
  RunScreensWidgets::PlayClick();
  Leave(runEndedPanel, &RunScreens::TakeResume);
}

void RunScreens::TakeResume() {
  if (Showing(runEndedScreen) && GM::isEnded() && CanContinue()) ResumeRunHelper::instance->ResumeWithCoins();
}

const char* RunScreens::WreckCauseText(int cause) {
  switch (static_cast<WreckCause>(cause)) {
    case WreckCause::Health: return "Out of health";
    case WreckCause::Fell: return "Off the track";
    case WreckCause::Slow: return "Too slow";
    case WreckCause::WrongWay: return "The wrong way round";
    case WreckCause::Airborne: return "Flew off";
    case WreckCause::Challenge: return "Race over";
    default: return "Wrecked";
  }
}

// Whoever changed the state (the game flow, a challenge, a start from the command line), the screen follows
// it into and out of the menu.
void RunScreens::KeepScreenWithState() {
  if (RunState::state() == GM::GameState::MainMenu && !ShowingMenu()) {
    if (canvas->isPaused || Showing(pauseScreen)) canvas->UnpauseInstantly();
    canvas->ActivateCanvas(mainMenuScreen);
  } else if (GM::isPlaying() && (ShowingMenu() || Showing(runEndedScreen))) {
    canvas->ActivateCanvas(gameplayScreen);
  }
  // The overlay is put away outside runs (the game flow shows it at "Go!").
  if (GM::instance && GM::instance->RunUI && !GM::isRunning() && GM::instance->RunUI->activeSelf())
    GM::instance->RunUI->SetActive(false);
}

void RunScreens::HandleKeys() {
  // Like the buttons, the keys wait while a panel moves.
  if (isMoving()) return;
  if (ShowingMenu()) {
    // The hub's keys first (Enter chooses the current stop, Race at first), then the main menu's own.
    if (hub && hub->HandleKeys()) return;
    if (menu && Showing(mainMenuScreen)) menu->HandleKeys();
  } else if (Showing(gameplayScreen)) {
    if (Input::GetKeyDown(Key::Escape) || Input::GetKeyDown(Key::P)) PauseRun();
  } else if (Showing(pauseScreen)) {
    if (Input::GetKeyDown(Key::Enter) || Input::GetKeyDown(Key::P)) ResumeRun();
    else if (Input::GetKeyDown(Key::Escape)) ReturnToMenu();
  } else if (Showing(runEndedScreen)) {
    if (Input::GetKeyDown(Key::Enter)) Race();
    else if (Input::GetKeyDown(Key::C)) Continue();
    else if (Input::GetKeyDown(Key::Escape)) ReturnToMenu();
  }
}

void RunScreens::UpdateRunEnded() {
  const bool canPay = CanContinue();
  if (continueButton) continueButton->interactable = canPay;
  if (continueNote && static_cast<int>(canPay) != m_shownContinue) {
    m_shownContinue = canPay;
    continueNote->text.assign(canPay ? "C: continue this run, once" : "Not enough cash to continue");
  }
  if (cash && GameData::GetCash() != m_shownCash) {
    m_shownCash = GameData::GetCash();
    CounterText::Set(cash->text, "Cash $", m_shownCash);
  }
  if (const ScoreManager* score = ScoreManager::instance; laps && score && score->lap - 1 != m_shownLaps) {
    m_shownLaps = score->lap - 1;
    CounterText::Set(laps->text, "Laps completed  ", m_shownLaps);
  }
  if (const PlayerHealth* health = PlayerHealth::instance; wreckCause && health) {
    const int cause = static_cast<int>(health->lastWreckCause);
    if (cause != m_shownCause) {
      m_shownCause = cause;
      wreckCause->text.assign(WreckCauseText(cause));
    }
  }
}

void RunScreens::Update() {
  if (!canvas) return;
  if (!m_raycaster) m_raycaster = GetComponentInParent<GraphicRaycaster>();
  KeepScreenWithState();
  HandleKeys();
  // From the wreck on, before the screen appears: it shows up with its Continue button already in the state
  // the cash allows, with no fade from the live look.
  if (GM::isEnded() || Showing(runEndedScreen)) UpdateRunEnded();
}

// ---- RunHud ----

void RunHud::Update() {
  const PlayerController* controller = PlayerController::instance;
  if (!controller) return;
  if (speedLabel && controller->m_rigidbody) {
    const SpeedUnits units = GameSettings::instance ? GameSettings::instance->units : SpeedUnits::Kmh;
    const int speed = GameSettings::Speed(controller->m_rigidbody->velocity().magnitude(), units);
    if (speed != m_speed || units != m_units) {
      m_speed = speed;
      m_units = units;
      std::snprintf(m_buffer, sizeof m_buffer, "%d %s", speed, GameSettings::UnitsText(units));
      speedLabel->text.assign(m_buffer);
    }
  }
  if (timeLabel) {
    const int seconds = static_cast<int>(controller->runTime);
    if (seconds != m_seconds) {
      m_seconds = seconds;
      std::snprintf(m_buffer, sizeof m_buffer, "%d:%02d", seconds / 60, seconds % 60);
      timeLabel->text.assign(m_buffer);
    }
  }
  // The lap under way, as the lap messages number it.
  if (const ScoreManager* score = ScoreManager::instance; lapLabel && score) {
    const int lap = score->lap + score->lapOffset;
    if (lap != m_lap) {
      m_lap = lap;
      std::snprintf(m_buffer, sizeof m_buffer, "Lap %d", lap);
      lapLabel->text.assign(m_buffer);
    }
  }
}

}  // namespace ovalon
