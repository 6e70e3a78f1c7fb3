/*
 * Sends scores and achievements to the games service, writing each report's flag as false before
 * the sign-in check and letting the service's callback overwrite it with the outcome. Once
 * installed, the high-score hook turns a game mode into a leaderboard id and takes the same path.
 */
#include "game/data/GamesServiceReports.h"

#include "game/data/GameData.h"
#include "game/services/GamesService.h"
#include "game/services/ServiceSettings.h"

namespace ovalon {

void GamesServiceReports::SubmitLeaderboard(const std::string& leaderboardId, int64_t score) {
  std::string key = LEADERBOARD_PREFIX + leaderboardId;
  GameData::SetBool(key, false);
  IGamesService& service = GamesService::Get();
  if (!service.isAuthenticated()) return;
  // The lambda holds its own copy of the key, which stays valid if the service answers after this
  // function returns.
  service.ReportScore(score, leaderboardId, [key](bool success) { GameData::SetBool(key, success); });
}

void GamesServiceReports::SubmitAchievement(const std::string& achievementId) {
  std::string key = ACHIEVEMENT_PREFIX + achievementId;
  GameData::SetBool(key, false);
  IGamesService& service = GamesService::Get();
  if (!service.isAuthenticated()) return;
  service.ReportProgress(achievementId, 100.0, [key](bool success) { GameData::SetBool(key, success); });
}

std::string GamesServiceReports::LeaderboardIdForMode(GameMode gameMode) {
  return ServiceSettings::Get().gamesService.LeaderboardId(GameModes::Get(gameMode).leaderboard);
}

void GamesServiceReports::Install() {
  GameData::SetLeaderboardReporter(
      [](GameMode gameMode, int score) { SubmitLeaderboard(LeaderboardIdForMode(gameMode), score); });
}

}  // namespace ovalon
