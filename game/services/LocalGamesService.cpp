/*
 * Keeps one local player's sign-in, scores, achievements and saved games in an SQLite file. The
 * database work runs at once on the calling thread; a callback is then posted with its results
 * captured by value, so the posted closure needs nothing from the service object. Activate, or the
 * first call that needs the database, opens the file, and m_authenticated, set by Authenticate,
 * gates the other operations. A saved game is opened first, which creates its row, and the
 * metadata from that call is then passed to the read or the commit. GamesService holds the current
 * service and builds this one from the settings on demand.
 */
#include "game/services/LocalGamesService.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "game/services/MainThreadQueue.h"
#include "game/services/ServiceSettings.h"
#include "game/services/SqliteStatement.h"

namespace ovalon {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

namespace {

// Wall-clock milliseconds since the epoch, the form in which the *_ms columns hold time. FromMs is
// the way back; anything finer than a millisecond is lost on the round trip.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}
Clock::time_point FromMs(int64_t ms) { return Clock::time_point(std::chrono::milliseconds(ms)); }

// Guards the text that becomes a key in the tables. The length counts bytes, not characters: 256
// bytes pass, 257 do not. Control characters are refused, an embedded zero byte among them.
bool ValidId(const std::string& id) {
  if (id.empty() || id.size() > LocalGamesService::MAX_ID_LENGTH) return false;
  // The loop variable has to be unsigned. With a signed char the bytes of a UTF-8 letter, 0x80 and
  // up, would be negative, fall below 0x20 and be refused.
  for (unsigned char c : id)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Completions always arrive later, on the main thread.
template <typename F>
void Later(F&& f) {
  // The queue's Task is a std::function, so whatever a closure captures must be copyable; a
  // captured unique_ptr would not compile.
  MainThreadQueue::Post(std::forward<F>(f));
}

// Run in order by CreateSchema at each opening. IF NOT EXISTS leaves present tables as they are,
// so a column added here does not reach a database that already has the table. In saved_games,
// data and modified_ms may be NULL: that marks a slot that was opened but not yet written. The
// composite primary keys are what the ON CONFLICT and OR IGNORE clauses below rely on.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS players(id TEXT PRIMARY KEY, name TEXT NOT NULL, signed_in_ms INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS scores(leaderboard TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,"
    " reported_ms INTEGER NOT NULL, PRIMARY KEY(leaderboard, player))",
    "CREATE TABLE IF NOT EXISTS achievements(achievement TEXT NOT NULL, player TEXT NOT NULL,"
    " progress REAL NOT NULL, reported_ms INTEGER NOT NULL, PRIMARY KEY(achievement, player))",
    "CREATE TABLE IF NOT EXISTS saved_games(player TEXT NOT NULL, name TEXT NOT NULL, data BLOB,"
    " played_seconds REAL NOT NULL DEFAULT 0, modified_ms INTEGER, PRIMARY KEY(player, name))",
    "PRAGMA user_version = 1",
};

// Reads a slot's metadata without loading its bytes. `found` tells whether the row is there, while
// meta.exists tells whether data was ever stored in it. Without a row only the filename is filled
// in.
SavedGameMetadata ReadSlot(sqlite3* db, const std::string& player, const std::string& name, bool& found) {
  SavedGameMetadata meta;
  meta.filename = name;
  SqliteStatement q(db,
                    "SELECT data IS NOT NULL, played_seconds, modified_ms FROM saved_games"
                    " WHERE player = ?1 AND name = ?2");
  q.Bind(1, player).Bind(2, name);
  found = q.Step();
  if (found) {
    meta.isOpen = true;
    meta.exists = q.Int64(0) != 0;
    meta.totalTimePlayedSeconds = q.Double(1);
    // A slot without a commit has no modification time; the field then keeps its default rather
    // than becoming the epoch.
    if (!q.IsNull(2)) meta.lastModifiedTimestamp = FromMs(q.Int64(2));
  }
  return meta;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

namespace {
// Owns the current service for the whole program.
std::unique_ptr<IGamesService> g_service;
}

// The returned reference is good until Set or Reset replaces the object, so fetch it anew rather
// than keeping it. After Reset, or Set with a null pointer, the next call builds a service from
// the settings again.
IGamesService& GamesService::Get() {
  if (!g_service) g_service = LocalGamesService::FromSettings();
  return *g_service;
}
void GamesService::Set(std::unique_ptr<IGamesService> service) { g_service = std::move(service); }
void GamesService::Reset() { g_service.reset(); }

// ---------------------------------------------------------------------------------------------------------

LocalGamesService::LocalGamesService(std::string databasePath, std::string playerId, std::string playerName)
    : m_path(std::move(databasePath)), m_playerId(std::move(playerId)), m_playerName(std::move(playerName)) {}

LocalGamesService::~LocalGamesService() { Close(); }

// Builds the path and the object only; no file is touched until the first Open.
std::unique_ptr<LocalGamesService> LocalGamesService::FromSettings() {
  const auto& settings = ServiceSettings::Get().gamesService;
  return std::make_unique<LocalGamesService>(Application::persistentDataPath() + "/" + settings.database,
                                             Application::deviceUniqueIdentifier(), settings.playerName);
}

// SQLite refuses to close a connection that still has unfinished prepared statements, so no
// SqliteStatement may outlive the method that made it. Clearing m_db lets a later Open start
// again.
void LocalGamesService::Close() {
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
}

// Stops at the first statement that fails, leaving the error on m_db for Open to look at.
bool LocalGamesService::CreateSchema() {
  for (const char* sql : kSchema) {
    SqliteStatement s(m_db, sql);
    if (!s.Run()) return false;
  }
  return true;
}

// Called at the start of each database operation; once the connection is up it costs one pointer
// test. After a failure m_db is null again, so the next operation tries anew.
bool LocalGamesService::Open() {
  if (m_db) return true;
  // The second round exists only for a damaged file: round 0 finds it, renames it and continues,
  // and round 1 creates a new database at the same path. Damage in round 1, or another error in
  // either round, ends with false and leaves the file where it is.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int rc = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
      // While another connection holds a lock, a statement retries for up to 250 ms before it
      // fails, and the calling thread waits that long.
      sqlite3_busy_timeout(m_db, 250);
      // SQLite does not read the file's content when opening it, so a file that is no database
      // usually shows itself here, at the first statement.
      if (CreateSchema()) return true;
      // The code must be read before Close, which gives up the handle it is read from.
      rc = sqlite3_errcode(m_db);
    }
    // SQLite usually hands out a handle even when opening fails, so it is closed on this path too,
    // and before the file is renamed.
    Close();
    if (attempt == 0 && (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)) {
      // A damaged database is put aside (not deleted) and the service starts afresh.
      std::error_code ec;
      // The rename replaces an earlier ".damaged" file, so just the latest one is kept. If it
      // fails, a second round would meet the same file, hence the early return below.
      fs::rename(m_path, m_path + ".damaged", ec);
      Log::Warning("Games service database " + m_path + " is damaged; moved aside and started afresh");
      if (ec) return false;
      continue;
    }
    Log::Warning("Games service database " + m_path + " cannot be opened");
    return false;
  }
  return false;
}

void LocalGamesService::Activate() { Open(); }

// Nothing sets m_authenticated back to false, so a repeated call reports success without touching
// the database. The first success writes the player's row, or refreshes its name and sign-in time
// when the id is known.
void LocalGamesService::Authenticate(BoolCallback callback) {
  bool ok = m_authenticated;
  if (!ok && ValidId(m_playerId) && Open()) {
    SqliteStatement s(m_db,
                      "INSERT INTO players(id, name, signed_in_ms) VALUES(?1, ?2, ?3)"
                      " ON CONFLICT(id) DO UPDATE SET name = excluded.name, signed_in_ms = excluded.signed_in_ms");
    s.Bind(1, m_playerId).Bind(2, m_playerName).Bind(3, NowMs());
    ok = s.Run();
    m_authenticated = ok;
  }
  Later([callback = std::move(callback), ok] {
    if (callback) callback(ok);
  });
}

// The callback gets false when the player is not signed in, the id is refused or the database
// fails.
void LocalGamesService::ReportScore(int64_t score, const std::string& leaderboardId, BoolCallback callback) {
  bool ok = false;
  if (m_authenticated && ValidId(leaderboardId) && Open()) {
    // A board keeps each player's best score.
    SqliteStatement s(m_db,
                      "INSERT INTO scores(leaderboard, player, score, reported_ms) VALUES(?1, ?2, ?3, ?4)"
                      " ON CONFLICT(leaderboard, player) DO UPDATE SET score = excluded.score,"
                      " reported_ms = excluded.reported_ms WHERE excluded.score > scores.score");
    // With 100 stored, a report of 80 or of another 100 changes nothing. Keeping the old
    // reported_ms on an equal score matters to LoadScores, which ranks ties by the earlier time.
    s.Bind(1, leaderboardId).Bind(2, m_playerId).Bind(3, score).Bind(4, NowMs());
    ok = s.Run();
  }
  Later([callback = std::move(callback), ok] {
    if (callback) callback(ok);
  });
}

void LocalGamesService::ReportProgress(const std::string& achievementId, double progress, BoolCallback callback) {
  bool ok = false;
  // The finite test comes before the clamp because std::clamp cannot put NaN into the range. An
  // infinite value is refused too, not taken as 100.
  if (m_authenticated && ValidId(achievementId) && std::isfinite(progress) && Open()) {
    // A report of 120 is stored as 100 and one of -5 as 0, so what this method stores lies between
    // 0 and 100.
    double clamped = std::clamp(progress, 0.0, 100.0);
    SqliteStatement s(m_db,
                      "INSERT INTO achievements(achievement, player, progress, reported_ms) VALUES(?1, ?2, ?3, ?4)"
                      " ON CONFLICT(achievement, player) DO UPDATE SET progress = excluded.progress,"
                      " reported_ms = excluded.reported_ms WHERE excluded.progress > achievements.progress");
    s.Bind(1, achievementId).Bind(2, m_playerId).Bind(3, clamped).Bind(4, NowMs());
    ok = s.Run();
  }
  Later([callback = std::move(callback), ok] {
    if (callback) callback(ok);
  });
}

// Returns the scores of all players on the board, at most 100, best first. The list is empty both
// for a refused request and for a board without scores.
void LocalGamesService::LoadScores(const std::string& leaderboardId,
                                   std::function<void(std::vector<LeaderboardScore>)> callback) {
  std::vector<LeaderboardScore> scores;
  if (m_authenticated && ValidId(leaderboardId) && Open()) {
    SqliteStatement q(m_db,
                      "SELECT player, score, reported_ms FROM scores WHERE leaderboard = ?1"
                      " ORDER BY score DESC, reported_ms ASC LIMIT 100");
    q.Bind(1, leaderboardId);
    while (q.Step()) scores.push_back({q.Text(0), q.Int64(1), FromMs(q.Int64(2))});
  }
  Later([callback = std::move(callback), scores = std::move(scores)] {
    if (callback) callback(scores);
  });
}

void LocalGamesService::LoadAchievements(std::function<void(std::vector<AchievementState>)> callback) {
  std::vector<AchievementState> states;
  if (m_authenticated && Open()) {
    SqliteStatement q(m_db,
                      "SELECT achievement, progress, reported_ms FROM achievements WHERE player = ?1"
                      " ORDER BY achievement");
    q.Bind(1, m_playerId);
    while (q.Step()) {
      double p = q.Double(1);
      // Completion is not stored but derived from the progress: 99.9 is still open, 100 is
      // completed.
      states.push_back({q.Text(0), p, p >= 100.0, FromMs(q.Int64(2))});
    }
  }
  Later([callback = std::move(callback), states = std::move(states)] {
    if (callback) callback(states);
  });
}

// A screen handler is called directly, before this method returns. Without one the listing goes
// through LoadAchievements and reaches the log at a later drain.
void LocalGamesService::ShowAchievementsUI() {
  if (!m_authenticated) return;
  if (m_screenHandler) {
    m_screenHandler(Screen::Achievements);
    return;
  }
  LoadAchievements([](std::vector<AchievementState> states) {
    size_t unlocked = 0;
    for (const auto& a : states) unlocked += a.completed ? 1 : 0;
    Log::Info("Achievements unlocked: " + std::to_string(unlocked));
    for (const auto& a : states)
      if (a.completed) Log::Info("  " + a.id);
  });
}

// Unlike LoadScores, the listing covers one player over all boards. The rows are read now and
// logged later.
void LocalGamesService::ShowLeaderboardUI() {
  if (!m_authenticated) return;
  if (m_screenHandler) {
    m_screenHandler(Screen::Leaderboards);
    return;
  }
  if (!Open()) return;
  SqliteStatement q(m_db, "SELECT leaderboard, score FROM scores WHERE player = ?1 ORDER BY leaderboard");
  q.Bind(1, m_playerId);
  std::vector<std::pair<std::string, int64_t>> rows;
  while (q.Step()) rows.emplace_back(q.Text(0), q.Int64(1));
  Later([rows = std::move(rows)] {
    Log::Info("Leaderboards:");
    for (const auto& [board, score] : rows) Log::Info("  " + board + ": " + std::to_string(score));
  });
}

void LocalGamesService::OpenWithAutomaticConflictResolution(const std::string& filename, DataSource,
                                                             ConflictResolutionStrategy, OpenCallback callback) {
  // There is only one copy of each slot here, so there is never a conflict to resolve.
  SavedGameRequestStatus status = SavedGameRequestStatus::Success;
  SavedGameMetadata meta;
  meta.filename = filename;
  if (!m_authenticated) {
    status = SavedGameRequestStatus::AuthenticationError;
  } else if (!ValidId(filename)) {
    status = SavedGameRequestStatus::BadInputError;
  } else if (!Open()) {
    status = SavedGameRequestStatus::InternalError;
  } else {
    // The first opening creates an empty row, and reopening leaves the existing one untouched.
    // Opening a new "slot1" therefore succeeds with exists false and 0 seconds played; after a
    // commit the same call gives exists true and the stored time.
    SqliteStatement s(m_db, "INSERT OR IGNORE INTO saved_games(player, name) VALUES(?1, ?2)");
    s.Bind(1, m_playerId).Bind(2, filename);
    bool found = false;
    if (s.Run()) meta = ReadSlot(m_db, m_playerId, filename, found);
    if (!found) status = SavedGameRequestStatus::InternalError;
  }
  Later([callback = std::move(callback), status, meta] {
    if (callback) callback(status, meta);
  });
}

void LocalGamesService::ReadBinaryData(const SavedGameMetadata& game, ReadCallback callback) {
  SavedGameRequestStatus status = SavedGameRequestStatus::Success;
  std::vector<uint8_t> data;
  if (!m_authenticated) {
    status = SavedGameRequestStatus::AuthenticationError;
  } else if (!game.isOpen || !ValidId(game.filename)) {
    status = SavedGameRequestStatus::BadInputError;
  } else if (!Open()) {
    status = SavedGameRequestStatus::InternalError;
  } else {
    SqliteStatement q(m_db, "SELECT data FROM saved_games WHERE player = ?1 AND name = ?2");
    q.Bind(1, m_playerId).Bind(2, game.filename);
    // No row and no error means the slot was deleted after it was opened. A slot that was never
    // written still has its row, so reading it reports success.
    if (q.Step()) data = q.Blob(0);
    else status = q.ok() ? SavedGameRequestStatus::BadInputError : SavedGameRequestStatus::InternalError;
  }
  Later([callback = std::move(callback), status, data = std::move(data)] {
    if (callback) callback(status, data);
  });
}

void LocalGamesService::CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                                     const std::vector<uint8_t>& data, CommitCallback callback) {
  SavedGameRequestStatus status = SavedGameRequestStatus::Success;
  // When the commit is refused or fails, the caller gets back the metadata it passed in.
  SavedGameMetadata meta = game;
  if (!m_authenticated) {
    status = SavedGameRequestStatus::AuthenticationError;
  } else if (!game.isOpen || !ValidId(game.filename) || data.size() > MAX_SAVED_GAME_BYTES ||
             (update.playedTimeSeconds && !(std::isfinite(*update.playedTimeSeconds) &&
                                            *update.playedTimeSeconds >= 0))) {
    status = SavedGameRequestStatus::BadInputError;
  } else if (!Open()) {
    status = SavedGameRequestStatus::InternalError;
  } else {
    SqliteStatement s(m_db,
                      "UPDATE saved_games SET data = ?1, played_seconds = coalesce(?2, played_seconds),"
                      " modified_ms = ?3 WHERE player = ?4 AND name = ?5");
    // The played time replaces the stored one and is not added to it. With 120 stored, an update
    // of 300 gives 300; an update without a time binds NULL, and coalesce keeps the 120.
    s.BindBlob(1, data);
    if (update.playedTimeSeconds) s.Bind(2, *update.playedTimeSeconds);
    else s.BindNull(2);
    s.Bind(3, NowMs()).Bind(4, m_playerId).Bind(5, game.filename);
    bool found = false;
    // The change count belongs to the latest write on this connection, so it must be checked
    // before another one runs. An UPDATE counts rows that match even when the values stay the
    // same, so 0 means that the row is gone.
    if (!s.Run()) {
      status = SavedGameRequestStatus::InternalError;
    } else if (sqlite3_changes(m_db) == 0) {
      status = SavedGameRequestStatus::BadInputError;  // the slot was deleted since it was opened
    } else {
      meta = ReadSlot(m_db, m_playerId, game.filename, found);
      if (!found) status = SavedGameRequestStatus::InternalError;
    }
  }
  Later([callback = std::move(callback), status, meta] {
    if (callback) callback(status, meta);
  });
}

// There is no callback, and failures are dropped silently. Removing the row also makes metadata
// still held for the slot useless: a later read or commit with it ends in BadInputError until the
// name is opened again.
void LocalGamesService::Delete(const SavedGameMetadata& game) {
  if (!m_authenticated || !ValidId(game.filename) || !Open()) return;
  SqliteStatement s(m_db, "DELETE FROM saved_games WHERE player = ?1 AND name = ?2");
  s.Bind(1, m_playerId).Bind(2, game.filename);
  s.Run();
}

}  // namespace ovalon
