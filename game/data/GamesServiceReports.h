#pragma once
// Score and achievement reports to the games service, with the report-owed flags kept in the save store:
// "Leaderboard.Reported." + id and "Achievement.Reported." + id read false while a report is owed (absent
// reads as true). A report is owed from the moment it is submitted until the service confirms it; one made
// while signed out stays owed and is sent again after the next sign-in.
#include <cstdint>
#include <string>

#include "game/core/GameMode.h"

namespace ovalon {

class GamesServiceReports {
 public:
  static constexpr const char* LEADERBOARD_PREFIX = "Leaderboard.Reported.";
  static constexpr const char* ACHIEVEMENT_PREFIX = "Achievement.Reported.";

  static void SubmitLeaderboard(const std::string& leaderboardId, int64_t score);
  // Reports the achievement as fully unlocked (progress 100).
  static void SubmitAchievement(const std::string& achievementId);

  // The leaderboard of a game mode (1 Dustara, 2 Mirrex, any other value Ovalon), from the settings.
  static std::string LeaderboardIdForMode(GameMode gameMode);

  // Makes the save store's high-score setters report to the mode's leaderboard.
  static void Install();
};

}  // namespace ovalon
