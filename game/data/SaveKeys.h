#pragma once
// The keys the game keeps in GameData, with the type each holds for life and what a read gives when the key
// is absent. A family is a fixed prefix joined to a part filled in at run time. The parts of the game that
// own a key read it with these defaults.
#include <string>
#include <string_view>

namespace ovalon::SaveKeys {

// int, default 0 (the store's own keys; see GameData).
inline constexpr const char* Cash = "Cash";
inline constexpr const char* HighScoreOvalon = "HIGH_SCORE_OVALON";
inline constexpr const char* HighScoreDustara = "HIGH_SCORE_DUSTARA";
inline constexpr const char* HighScoreMirrex = "HIGH_SCORE_MIRREX";

// "Stat." + statistic name: int or double, default 0.
inline constexpr const char* StatPrefix = "Stat.";

// bool, default true.
inline constexpr const char* CloudAutosave = "CloudSave.Autosave";
inline constexpr bool CloudAutosaveDefault = true;

// bool, default false: + car UUID, + font name, + sponsor name.
inline constexpr const char* OwnsCarPrefix = "OWNS_CAR_";
inline constexpr const char* OwnsFontPrefix = "OWNS_FONT_";
inline constexpr const char* OwnsSponsorPrefix = "OWNS_SPONSOR_";

// int; drawn at random when absent.
inline constexpr const char* CrateRand = "CrateRand";

// int, default 2.
inline constexpr const char* QualityLevel = "QualityLevel";
inline constexpr int QualityLevelDefault = 2;

// float; absent reads as the mixer's current volume.
inline constexpr const char* GameplayVolume = "Audio.Gameplay.Volume";
inline constexpr const char* MusicVolume = "Audio.Music.Volume";

// bool, default false: the window opens fullscreen.
inline constexpr const char* Fullscreen = "Window.Fullscreen";
// int, default 0: the speed on the run's overlay in km/h (0) or mph (1).
inline constexpr const char* SpeedUnits = "Units.Speed";

// "PowerupUpgrades." + powerup + "." + upgrade: int level, default 0.
inline constexpr const char* PowerupUpgradesPrefix = "PowerupUpgrades.";

// string (car UUID), default "".
inline constexpr const char* SelectedCar = "SelectedCar";

// int counts, default 0.
inline constexpr const char* RookieCrates = "RookieCrates";
inline constexpr const char* ContenderCrates = "ContenderCrates";
inline constexpr const char* ProCrates = "ProCrates";
inline constexpr const char* ChampionCrates = "ChampionCrates";
inline constexpr const char* LegendCrates = "LegendCrates";

// time (round-trip text), default never (DateTime::MinValue()).
inline constexpr const char* LastDailyReward = "LastDailyReward";
inline constexpr const char* LastRateTime = "LastRateTime";

// int, default 0.
inline constexpr const char* DailyRewardStreak = "DailyRewardStreak";

// int, only read and deleted.
inline constexpr const char* RewardReadyNotification = "RewardReadyNotification";
inline constexpr const char* RewardExpiringNotification = "RewardExpiringNotification";

// bool, default true: + leaderboard id, + achievement id.
inline constexpr const char* LeaderboardReportedPrefix = "Leaderboard.Reported.";
inline constexpr const char* AchievementReportedPrefix = "Achievement.Reported.";
inline constexpr bool ReportedDefault = true;

// bool, default false: + challenge.
inline constexpr const char* ChallengeCompletionPrefix = "Challenge.Completion.Value.";

// int, default 100.
inline constexpr const char* LastOpenedVersion = "LastOpenedVersion";
inline constexpr int LastOpenedVersionDefault = 100;

// A goal's reward claimed: the goal's description text as the key, bool, default false.
// A livery field: car UUID + "_" + field, several types.
inline std::string LiveryKey(std::string_view carUuid, std::string_view field) {
  return std::string(carUuid) + "_" + std::string(field);
}

}  // namespace ovalon::SaveKeys
