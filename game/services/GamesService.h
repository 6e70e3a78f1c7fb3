#pragma once
// The online games service as the game sees it: the local player's sign-in, leaderboard scores, achievement
// progress and saved games. Every completion arrives on the main thread (through the main-thread queue),
// never inside the call that started it, so an embedded service and a networked one behave alike.
// `LocalGamesService` is the embedded implementation; `GamesService::Get()` is the one the game uses.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ovalon {

enum class SavedGameRequestStatus { Success = 0, TimeoutError, AuthenticationError, BadInputError, InternalError };
enum class DataSource { ReadCacheOrNetwork = 0, ReadNetworkOnly = 1 };
enum class ConflictResolutionStrategy { UseLongestPlaytime = 0, UseOriginal, UseUnmerged, UseMostRecentlySaved };

// What the service knows of one saved game.
struct SavedGameMetadata {
  std::string filename;
  bool isOpen = false;
  // Whether anything has been committed to the slot yet.
  bool exists = false;
  double totalTimePlayedSeconds = 0;
  // When the slot was last written; the clock's epoch for a slot that has never been written.
  std::chrono::system_clock::time_point lastModifiedTimestamp;
};

struct SavedGameMetadataUpdate {
  std::optional<double> playedTimeSeconds;
};

struct LeaderboardScore {
  std::string playerId;
  int64_t value = 0;
  std::chrono::system_clock::time_point date;
};

struct AchievementState {
  std::string id;
  double percentCompleted = 0;
  bool completed = false;
  std::chrono::system_clock::time_point lastReportedDate;
};

class IGamesService {
 public:
  using BoolCallback = std::function<void(bool success)>;
  virtual ~IGamesService() = default;

  // Makes the service the platform's social front (nothing else is needed locally).
  virtual void Activate() = 0;
  virtual bool isAuthenticated() const = 0;
  virtual std::string localUserId() const = 0;
  virtual std::string localUserName() const = 0;
  virtual void Authenticate(BoolCallback callback) = 0;

  virtual void ReportScore(int64_t score, const std::string& leaderboardId, BoolCallback callback) = 0;
  // progress in percent; 100 unlocks the achievement.
  virtual void ReportProgress(const std::string& achievementId, double progress, BoolCallback callback) = 0;
  // Best scores first; an unknown board gives an empty list.
  virtual void LoadScores(const std::string& leaderboardId,
                          std::function<void(std::vector<LeaderboardScore>)> callback) = 0;
  virtual void LoadAchievements(std::function<void(std::vector<AchievementState>)> callback) = 0;
  // The service's own screens; they open only for a signed-in player.
  virtual void ShowAchievementsUI() = 0;
  virtual void ShowLeaderboardUI() = 0;

  // Saved games of the signed-in player.
  using OpenCallback = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
  using ReadCallback = std::function<void(SavedGameRequestStatus, const std::vector<uint8_t>&)>;
  using CommitCallback = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
  virtual void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                                   ConflictResolutionStrategy strategy, OpenCallback callback) = 0;
  virtual void ReadBinaryData(const SavedGameMetadata& game, ReadCallback callback) = 0;
  virtual void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                            const std::vector<uint8_t>& data, CommitCallback callback) = 0;
  virtual void Delete(const SavedGameMetadata& game) = 0;
};

class GamesService {
 public:
  // The service in use: a `LocalGamesService` over the settings unless one was set.
  static IGamesService& Get();
  static void Set(std::unique_ptr<IGamesService> service);
  static void Reset();
};

}  // namespace ovalon
