#pragma once
// The embedded games service: everything a games service keeps for the local player, in an SQLite database
// in the data folder. Sign-in always succeeds while the database can be used; scores keep each player's best,
// achievements their highest progress, and each player has their saved games by name. Every statement is
// prepared with bound parameters. Completions are posted to the main-thread queue.
#include <functional>
#include <memory>
#include <string>

#include "game/services/GamesService.h"

struct sqlite3;

namespace ovalon {

class LocalGamesService final : public IGamesService {
 public:
  // The database lives at `databasePath`; the player is identified by `playerId`.
  LocalGamesService(std::string databasePath, std::string playerId, std::string playerName);
  ~LocalGamesService() override;
  LocalGamesService(const LocalGamesService&) = delete;
  LocalGamesService& operator=(const LocalGamesService&) = delete;

  // The service over the settings: the database in the data folder, the device identifier as the player.
  static std::unique_ptr<LocalGamesService> FromSettings();

  void Activate() override;
  bool isAuthenticated() const override { return m_authenticated; }
  std::string localUserId() const override { return m_playerId; }
  std::string localUserName() const override { return m_playerName; }
  void Authenticate(BoolCallback callback) override;

  void ReportScore(int64_t score, const std::string& leaderboardId, BoolCallback callback) override;
  void ReportProgress(const std::string& achievementId, double progress, BoolCallback callback) override;
  void LoadScores(const std::string& leaderboardId,
                  std::function<void(std::vector<LeaderboardScore>)> callback) override;
  void LoadAchievements(std::function<void(std::vector<AchievementState>)> callback) override;
  void ShowAchievementsUI() override;
  void ShowLeaderboardUI() override;

  void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                           ConflictResolutionStrategy strategy, OpenCallback callback) override;
  void ReadBinaryData(const SavedGameMetadata& game, ReadCallback callback) override;
  void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                    const std::vector<uint8_t>& data, CommitCallback callback) override;
  void Delete(const SavedGameMetadata& game) override;

  // What the service's screens show; by default the log receives a short listing.
  enum class Screen { Achievements, Leaderboards };
  void SetScreenHandler(std::function<void(Screen)> handler) { m_screenHandler = std::move(handler); }

  // Limits of what the service accepts.
  static constexpr size_t MAX_ID_LENGTH = 256;
  static constexpr size_t MAX_SAVED_GAME_BYTES = 3 * 1024 * 1024;

  const std::string& databasePath() const { return m_path; }

 private:
  bool Open();
  bool CreateSchema();
  void Close();

  std::string m_path;
  std::string m_playerId;
  std::string m_playerName;
  sqlite3* m_db = nullptr;
  bool m_authenticated = false;
  std::function<void(Screen)> m_screenHandler;
};

}  // namespace ovalon
