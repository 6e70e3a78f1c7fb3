/*
 * Keeps the selected mode and the game state in static fields, which the header's accessors read,
 * and derives the player's start angle from the mode.
 */
#include "game/core/GameplayManager.h"

namespace ovalon {

bool GameplayManager::isRunStarted() { return false; }
bool GameplayManager::playerActive() { return false; }
// Dustara takes the dirt angle and Mirrex the right-turn one; any other value falls through to the
// left-turn angle, by default -0.7853982, an eighth of a turn below zero.
float GameplayManager::PlayerStartTheta() const {
  if (isDirtTrack()) return DirtTrackStartTheta;
  if (isRightTurn()) return RightTurnStartTheta;
  return LeftTurnStartTheta;
}
void GameplayManager::Initialize() {}
void GameplayManager::StartMenuAnimations() {}
void GameplayManager::SetGameMode(GameMode mode) { CurrentMode = mode; }
void GameplayManager::EnterPitLane() {}
void GameplayManager::TrackDriveMode() {}
void GameplayManager::EnterCustomizationBooth() {}
void GameplayManager::StartNewRun() {}
void GameplayManager::StopRun() {}
void GameplayManager::ForceStopRun() { CurrentState = GameState::Ended; }
void GameplayManager::ResumeRun() {}
void GameplayManager::ResetEffects() {}
std::string_view GameplayManager::StateName(GameState) { return "Unknown"; }
std::string_view GameplayManager::ModeName(GameMode) { return "Unknown"; }

}  // namespace ovalon
