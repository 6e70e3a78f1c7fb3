/*
 * Switches between the screens of a run and holds or releases the game clock and the sound. Screen
 * changes by name are resolved to an index and go through ActivateCanvas, which also cancels a
 * running unpause countdown. Pause takes effect at once, while Unpause starts a routine that ends
 * in UnpauseInstantly. Time scale and audio stay held until that last call, although isPaused is
 * already false during the countdown.
 */
#include "game/scoring/GameplayCanvas.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/core/CountdownLabel.h"
#include "game/core/RunState.h"

namespace ovalon {

// The map is rebuilt from scratch, so it must run again if menus change; entries without an object
// get no name.
void GameplayCanvas::IndexScreens() {
  NameToIndex.clear();
  for (size_t j = 0; j < menus.size(); ++j)
    if (menus[j].gameObject) NameToIndex[menus[j].gameObject->name] = static_cast<int>(j);
}

void GameplayCanvas::Start() {
  IndexScreens();
  ActivateCanvas(0);
}

int GameplayCanvas::IndexOf(std::string_view name) const {
  auto it = NameToIndex.find(std::string(name));
  if (it != NameToIndex.end()) return it->second;
  // Before Start the names are not indexed yet.
  for (size_t j = 0; j < menus.size(); ++j)
    if (menus[j].gameObject && menus[j].gameObject->name == name) return static_cast<int>(j);
  // ActivateCanvas and SetTickerTitle both ignore this value, so an unknown name leaves screen and
  // title as they are.
  return kNoScreen;
}

void GameplayCanvas::ActivateCanvas(int index) {
  if (index < 0 || index >= static_cast<int>(menus.size())) return;
  // Off first, so that two screens never show together.
  for (size_t j = 0; j < menus.size(); ++j)
    if (GameObject* go = menus[j].gameObject; go && static_cast<int>(j) != index) go->SetActive(false);
  if (GameObject* go = menus[static_cast<size_t>(index)].gameObject) go->SetActive(true);
  currentCanvas = index;
  SetTickerTitle(index);
  StopCountdown();
  if (UnpauseText) UnpauseText->Hide();
}

void GameplayCanvas::ActivateCanvasByName(std::string_view name) { ActivateCanvas(IndexOf(name)); }

void GameplayCanvas::SetTickerTitle(int index) {
  if (!ticker || index < 0 || index >= static_cast<int>(menus.size())) return;
  const GameplayMenu& menu = menus[static_cast<size_t>(index)];
  if (menu.title.empty()) ticker->SetTitleByGameMode(menu.titleColor);
  else ticker->SetTitle(menu.title, menu.titleColor);
}

void GameplayCanvas::SetTickerTitle(std::string_view name) { SetTickerTitle(IndexOf(name)); }

void GameplayCanvas::Pause() {
  // A pause during the unpause countdown holds: the countdown does not run on to "Go!" behind it.
  StopCountdown();
  if (UnpauseText) UnpauseText->Hide();
  AudioListener::pause = true;
  Time::SetTimeScale(0.0f);
  isPaused = true;
}

void GameplayCanvas::Unpause() {
  if (!isPaused) return;
  // Cleared before the countdown rather than after it: a second Unpause then does nothing, and the
  // application going to the background can still pause again.
  isPaused = false;
  StopCountdown();
  m_unpause = StartRoutine(UnpauseCountdown());
}

Routine GameplayCanvas::UnpauseCountdown() {
  // Real time: the game clock stands still until "Go!".
  if (UnpauseText) UnpauseText->Show("3");
  co_await WaitForSecondsRealtime(1.0f);
  if (UnpauseText) UnpauseText->Show("2");
  co_await WaitForSecondsRealtime(1.0f);
  if (UnpauseText) UnpauseText->Show("1");
  co_await WaitForSecondsRealtime(1.0f);
  if (UnpauseText) UnpauseText->Show("Go!");
  // The routine drops its own handle as it finishes, so a later StopCountdown has no finished
  // routine to stop.
  m_unpause = {};
  UnpauseInstantly();
}

void GameplayCanvas::UnpauseInstantly() {
  Time::SetTimeScale(1.0f);
  AudioListener::pause = false;
  isPaused = false;
}

bool GameplayCanvas::isCountingDown() const { return Routines::IsRunning(m_unpause); }

void GameplayCanvas::StopCountdown() {
  StopRoutine(m_unpause);
  m_unpause = {};
}

void GameplayCanvas::OnApplicationPause(bool paused) {
  if (!paused || !canPause || isPaused || !RunState::isRunStarted()) return;
  // Screens outside this list, such as one that already holds the game, are left alone.
  if (std::find(gameplayIndicies.begin(), gameplayIndicies.end(), currentCanvas) == gameplayIndicies.end()) return;
  ActivateCanvas(pausedCanvas);
  Pause();
}

}  // namespace ovalon
