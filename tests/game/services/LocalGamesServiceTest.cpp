/*
 * Tests the games service that keeps leaderboards, achievements and saved games in one database
 * file. Its answers come through the main-thread queue, so the fixture's helpers wrap each call in
 * Await, which pumps the queue and hands the answer back like a plain return value. A service must
 * be signed in before it accepts anything. A saved game is first opened by name, and the metadata
 * from that is what reading, committing and deleting take. Services made by one test share the
 * file, which is how restarts and other players are played out.
 */
#include "game/services/LocalGamesService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/Log.h"
#include "support/MainThreadPump.h"
#include "support/TestDataFolder.h"

namespace ovalon {
namespace {

// Runs one call of the service and plays the frame until its completion has arrived.
template <typename T, typename Start>
T Await(Start start) {
  // The completion given to the call fills this in. If it never arrives, the expectation fails and
  // a default value is returned, so the test goes on. T cannot be deduced and has to be named by
  // the caller.
  std::optional<T> result;
  start([&](T value) { result = std::move(value); });
  EXPECT_TRUE(test::PumpMainThreadUntil([&] { return result.has_value(); }));
  return result.value_or(T{});
}

struct SlotResult {
  // Starts as a failure, so an answer that never came is not taken for a success.
  SavedGameRequestStatus status = SavedGameRequestStatus::InternalError;
  SavedGameMetadata meta;
};

// The services are locals of the test bodies, so they are destroyed before the folder that holds
// their file.
class LocalGamesServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { MainThreadQueue::Clear(); }

  // The file name is the same every time; only the player id tells one service's data from
  // another's.
  std::unique_ptr<LocalGamesService> Make(const std::string& player = "player-1") {
    return std::make_unique<LocalGamesService>(folder.File("games.sqlite"), player, "Tester");
  }
  static bool SignIn(LocalGamesService& s) {
    return Await<bool>([&](auto done) { s.Authenticate(done); });
  }
  static bool Report(LocalGamesService& s, const std::string& board, int64_t score) {
    return Await<bool>([&](auto done) { s.ReportScore(score, board, done); });
  }
  static std::vector<LeaderboardScore> Scores(LocalGamesService& s, const std::string& board) {
    return Await<std::vector<LeaderboardScore>>([&](auto done) { s.LoadScores(board, done); });
  }
  static SlotResult Open(LocalGamesService& s, const std::string& name) {
    return Await<SlotResult>([&](auto done) {
      s.OpenWithAutomaticConflictResolution(name, DataSource::ReadNetworkOnly,
                                            ConflictResolutionStrategy::UseMostRecentlySaved,
                                            [done](SavedGameRequestStatus st, const SavedGameMetadata& m) {
                                              // Await takes a single value, so status and metadata
                                              // are packed together. The completion is captured by
                                              // copy because this lambda is run after the call
                                              // that created it has returned.
                                              done(SlotResult{st, m});
                                            });
    });
  }
  static SlotResult Commit(LocalGamesService& s, const SavedGameMetadata& meta, std::vector<uint8_t> bytes,
                           double played) {
    return Await<SlotResult>([&](auto done) {
      s.CommitUpdate(meta, SavedGameMetadataUpdate{played}, bytes,
                     [done](SavedGameRequestStatus st, const SavedGameMetadata& m) { done(SlotResult{st, m}); });
    });
  }
  static std::pair<SavedGameRequestStatus, std::vector<uint8_t>> Read(LocalGamesService& s,
                                                                      const SavedGameMetadata& meta) {
    using R = std::pair<SavedGameRequestStatus, std::vector<uint8_t>>;
    return Await<R>([&](auto done) {
      s.ReadBinaryData(meta, [done](SavedGameRequestStatus st, const std::vector<uint8_t>& b) { done(R{st, b}); });
    });
  }

  test::TestDataFolder folder;
};

TEST_F(LocalGamesServiceTest, NothingIsAcceptedBeforeSignInAndSignInSucceeds) {
  auto s = Make();
  EXPECT_FALSE(s->isAuthenticated());
  // Refused calls still answer through their completion; a missing answer would fail inside Await
  // as well.
  EXPECT_FALSE(Report(*s, "board", 10));
  EXPECT_EQ(Open(*s, "SaveFile").status, SavedGameRequestStatus::AuthenticationError);

  // The completion copies inCall, which is true only while Authenticate is running. Run from
  // inside the call it would store true; run later from the queue it stores false.
  bool calledInside = false;
  bool inCall = true;
  s->Authenticate([&](bool) { calledInside = inCall; });
  inCall = false;
  ASSERT_TRUE(test::PumpMainThreadUntil([&] { return s->isAuthenticated(); }));
  // The wait above watches the sign-in state and not the completion, so this runs whatever is
  // still queued before the flag is checked.
  MainThreadQueue::Drain();
  EXPECT_FALSE(calledInside) << "completions must come later, on the main thread";
  EXPECT_TRUE(Report(*s, "board", 10));
}

TEST_F(LocalGamesServiceTest, LeaderboardsKeepEachPlayersBestScoreAcrossRestarts) {
  {
    // This service is gone at the end of the block, so what is read afterwards comes from the
    // file.
    auto a = Make("alice");
    ASSERT_TRUE(SignIn(*a));
    EXPECT_TRUE(Report(*a, "ovalon", 500));
    EXPECT_TRUE(Report(*a, "ovalon", 300));  // lower: accepted, best kept
    EXPECT_TRUE(Report(*a, "dustara", 40));
  }
  auto b = Make("bob");
  ASSERT_TRUE(SignIn(*b));
  EXPECT_TRUE(Report(*b, "ovalon", 800));
  // Scores come highest first and from all players of the board. Alice appears once, with 500 and
  // not the later 300, and her 40 on the other board stays out.
  auto scores = Scores(*b, "ovalon");
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0].playerId, "bob");
  EXPECT_EQ(scores[0].value, 800);
  EXPECT_EQ(scores[1].playerId, "alice");
  EXPECT_EQ(scores[1].value, 500);
  // A board without scores gives an empty list, while an empty board name is refused.
  EXPECT_TRUE(Scores(*b, "mirrex").empty());
  EXPECT_FALSE(Report(*b, "", 1));
}

TEST_F(LocalGamesServiceTest, AchievementsKeepTheirHighestProgress) {
  auto s = Make();
  ASSERT_TRUE(SignIn(*s));
  auto progress = [&](const std::string& id, double p) {
    return Await<bool>([&](auto done) { s->ReportProgress(id, p, done); });
  };
  EXPECT_TRUE(progress("FirstCar", 100.0));
  EXPECT_TRUE(progress("PitStop", 40.0));
  EXPECT_TRUE(progress("PitStop", 10.0));
  EXPECT_TRUE(progress("Hoarder", 250.0));  // clamped to 100
  // NaN can be neither clamped nor compared with the progress so far, so it is refused.
  EXPECT_FALSE(progress("Nan", std::nan("")));
  auto states = Await<std::vector<AchievementState>>([&](auto done) { s->LoadAchievements(done); });
  // Three entries for five reports: the two for PitStop share one and the refused one left none.
  // They come sorted by id, so Hoarder stands before PitStop although it was reported later.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].id, "FirstCar");
  EXPECT_TRUE(states[0].completed);
  EXPECT_EQ(states[1].id, "Hoarder");
  EXPECT_DOUBLE_EQ(states[1].percentCompleted, 100.0);
  EXPECT_EQ(states[2].id, "PitStop");
  EXPECT_DOUBLE_EQ(states[2].percentCompleted, 40.0);
  EXPECT_FALSE(states[2].completed);
}

TEST_F(LocalGamesServiceTest, ASavedGameRoundTripsPerPlayerAndCanBeDeleted) {
  auto s = Make("alice");
  ASSERT_TRUE(SignIn(*s));
  // Opening a name that was never saved succeeds, with exists false, a zero timestamp and no bytes
  // to read. The metadata is still good for the first commit.
  SlotResult fresh = Open(*s, "SaveFile");
  ASSERT_EQ(fresh.status, SavedGameRequestStatus::Success);
  EXPECT_FALSE(fresh.meta.exists);
  EXPECT_EQ(fresh.meta.lastModifiedTimestamp.time_since_epoch().count(), 0);
  EXPECT_TRUE(Read(*s, fresh.meta).second.empty());

  // The zeros and the 0xFF show that the data is kept as raw bytes with its length; handled as C
  // text it would end at the first byte.
  std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, 0, 7};
  SlotResult committed = Commit(*s, fresh.meta, bytes, 123.5);
  ASSERT_EQ(committed.status, SavedGameRequestStatus::Success);
  EXPECT_TRUE(committed.meta.exists);
  EXPECT_DOUBLE_EQ(committed.meta.totalTimePlayedSeconds, 123.5);
  EXPECT_GT(committed.meta.lastModifiedTimestamp.time_since_epoch().count(), 0);

  // Another process of the same player sees the same slot; another player has their own.
  {
    // The first service is still alive here, so both have the same file open at once.
    auto again = Make("alice");
    ASSERT_TRUE(SignIn(*again));
    SlotResult reopened = Open(*again, "SaveFile");
    EXPECT_TRUE(reopened.meta.exists);
    EXPECT_EQ(reopened.meta.lastModifiedTimestamp, committed.meta.lastModifiedTimestamp);
    EXPECT_EQ(Read(*again, reopened.meta).second, bytes);
    auto bob = Make("bob");
    ASSERT_TRUE(SignIn(*bob));
    EXPECT_FALSE(Open(*bob, "SaveFile").meta.exists);
  }

  s->Delete(committed.meta);
  // Metadata from before the deletion is refused, so an old handle cannot bring the slot back.
  // Opening the name again starts from an empty slot.
  EXPECT_EQ(Commit(*s, committed.meta, bytes, 1).status, SavedGameRequestStatus::BadInputError);
  EXPECT_FALSE(Open(*s, "SaveFile").meta.exists);
}

TEST_F(LocalGamesServiceTest, RefusesBadInputAndStoresHostileTextLiterally) {
  auto s = Make();
  ASSERT_TRUE(SignIn(*s));
  SlotResult slot = Open(*s, "SaveFile");
  // One byte over the limit, so the check is tried right at its edge; the long name below does the
  // same for ids.
  std::vector<uint8_t> tooBig(LocalGamesService::MAX_SAVED_GAME_BYTES + 1);
  EXPECT_EQ(Commit(*s, slot.meta, tooBig, 0).status, SavedGameRequestStatus::BadInputError);
  // The single byte is valid data, which leaves the negative playing time as the only reason to
  // refuse.
  EXPECT_EQ(Commit(*s, slot.meta, {1}, -1).status, SavedGameRequestStatus::BadInputError);
  EXPECT_EQ(Open(*s, "").status, SavedGameRequestStatus::BadInputError);
  EXPECT_EQ(Open(*s, std::string(LocalGamesService::MAX_ID_LENGTH + 1, 'a')).status,
            SavedGameRequestStatus::BadInputError);
  // The filename is right, but this metadata did not come from opening the slot, and a name alone
  // is not enough to read it.
  SavedGameMetadata notOpened;
  notOpened.filename = "SaveFile";
  EXPECT_EQ(Read(*s, notOpened).first, SavedGameRequestStatus::BadInputError);

  // Pasted into an SQL statement, this text would end the string and drop the table. It has to act
  // as an ordinary board name, and the other board's score must still be there afterwards.
  const std::string hostile = "x'); DROP TABLE scores; --";
  EXPECT_TRUE(Report(*s, hostile, 5));
  EXPECT_TRUE(Report(*s, "ovalon", 6));
  auto scores = Scores(*s, hostile);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].value, 5);
  EXPECT_EQ(Scores(*s, "ovalon").size(), 1u);
}

TEST_F(LocalGamesServiceTest, ADamagedDatabaseIsPutAsideAndTheServiceStartsAfresh) {
  {
    // Fills the file with 4096 equal bytes, which is no SQLite database. The block closes the
    // stream, so the bytes are on disk before the service opens the file.
    std::ofstream out(folder.File("games.sqlite"), std::ios::binary);
    out << std::string(4096, '\x5a');
  }
  // Has to exist before the service is made, or a message logged while the file is opened would be
  // missed.
  LogCapture log;
  auto s = Make();
  ASSERT_TRUE(SignIn(*s));
  // An accepted score shows that a new database is in place; the old file is kept under another
  // name and not deleted.
  EXPECT_TRUE(Report(*s, "ovalon", 1));
  EXPECT_TRUE(std::filesystem::exists(folder.File("games.sqlite.damaged")));
  EXPECT_TRUE(log.Contains("damaged"));
}

}  // namespace
}  // namespace ovalon
