// High scores and achievements reach the games service, and a report stays owed until it is confirmed.
#include "game/data/GamesServiceReports.h"

#include <optional>

#include "engine/core/Engine.h"
#include "game/data/RemoteHandler.h"
#include "game/data/ServiceStartup.h"
#include "game/services/LocalGamesService.h"
#include "game/services/ServiceSettings.h"
#include "support/FreshStore.h"
#include "support/MainThreadPump.h"

namespace ovalon {
namespace {

// Follows scores and achievements from GameData and GamesServiceReports into a local games
// service. Submitting writes a "Reported" flag as false, and the service's confirmation turns it
// to true. That confirmation comes through the main thread queue, so tests pump, drain or run
// frames before they look at the flag. SetUp puts the settings and the service in place before
// installing the reports.
class GamesServiceReportsTest : public test::FreshStore {
 protected:
  void SetUp() override {
    FreshStore::SetUp();
    MainThreadQueue::Clear();
    ServiceSettings s;
    s.gamesService.leaderboards = {{"Ovalon", "lb-ovalon"}, {"Dustara", "lb-dustara"}, {"Mirrex", "lb-mirrex"}};
    ServiceSettings::Set(s);
    auto service = std::make_unique<LocalGamesService>(folder.File("games.sqlite"), "player", "Tester");
    // Taken before the move, since GamesService owns the object afterwards. The pointer is good
    // until TearDown calls GamesService::Reset.
    m_service = service.get();
    GamesService::Set(std::move(service));
    GamesServiceReports::Install();
  }
  void TearDown() override {
    // Queued callbacks run while the service and settings are still in place.
    MainThreadQueue::Drain();
    GamesService::Reset();
    ServiceSettings::Reset();
    FreshStore::TearDown();
  }

  void SignIn() {
    bool done = false;
    // Only a successful sign-in sets done, so a refusal fails the wait below.
    m_service->Authenticate([&](bool ok) { done = ok; });
    ASSERT_TRUE(test::PumpMainThreadUntil([&] { return done; }));
  }
  std::optional<int64_t> Best(const std::string& board) {
    // An empty optional means no reply yet; an empty list is a reply for a board without scores,
    // which Best returns as nullopt.
    std::optional<std::vector<LeaderboardScore>> scores;
    m_service->LoadScores(board, [&](std::vector<LeaderboardScore> s) { scores = std::move(s); });
    EXPECT_TRUE(test::PumpMainThreadUntil([&] { return scores.has_value(); }));
    if (!scores || scores->empty()) return std::nullopt;
    return scores->front().value;
  }

  LocalGamesService* m_service = nullptr;
};

TEST_F(GamesServiceReportsTest, AHighScoreGoesToItsModesBoardAndTheReportIsConfirmed) {
  SignIn();
  GameData::SetHighScore(GameMode::Dustara, 700);
  EXPECT_FALSE(GameData::GetBool("Leaderboard.Reported.lb-dustara", true));  // owed until confirmed
  ASSERT_TRUE(test::PumpMainThreadUntil([] { return GameData::GetBool("Leaderboard.Reported.lb-dustara", false); }));
  EXPECT_EQ(Best("lb-dustara"), 700);
  EXPECT_FALSE(Best("lb-ovalon"));

  GameData::SubmitScore(GameMode::Mirrex, 50);
  GameData::SubmitScore(GameMode::Ovalon, 10);
  MainThreadQueue::Drain();
  EXPECT_EQ(Best("lb-mirrex"), 50);
  EXPECT_EQ(Best("lb-ovalon"), 10);
  // 7 matches no mode, and such values fall back to the Ovalon board.
  EXPECT_EQ(GamesServiceReports::LeaderboardIdForMode(static_cast<GameMode>(7)), "lb-ovalon");
}

TEST_F(GamesServiceReportsTest, ReportsWhileSignedOutStayOwed) {
  GameData::SetHighScore(GameMode::Ovalon, 300);
  GamesServiceReports::SubmitAchievement("FirstCar");
  MainThreadQueue::Drain();
  EXPECT_EQ(GameData::GetHighScore(GameMode::Ovalon), 300);
  EXPECT_FALSE(GameData::GetBool("Leaderboard.Reported.lb-ovalon", true));
  EXPECT_FALSE(GameData::GetBool("Achievement.Reported.FirstCar", true));
  // Keys never written read as reported.
  EXPECT_TRUE(GameData::GetBool("Achievement.Reported.PitStop", true));

  SignIn();
  // Signing in does not by itself send the owed score, so the board is still empty.
  EXPECT_FALSE(Best("lb-ovalon"));
  GamesServiceReports::SubmitAchievement("FirstCar");
  ASSERT_TRUE(test::PumpMainThreadUntil([] { return GameData::GetBool("Achievement.Reported.FirstCar", false); }));
}

TEST_F(GamesServiceReportsTest, AfterServiceStartUpTheFrameDeliversTheReports) {
  // Removes the reporter SetUp installed, so the report below can only get through if
  // ServiceStartup::Start puts one back.
  GameData::SetLeaderboardReporter({});
  ServiceStartup::Start();  // no remote-configuration address in these settings: nothing leaves the machine
  SignIn();
  GameData::SubmitCurrentScore(42);
  // No pumping here: the confirmation has to be delivered by the engine's own frames.
  for (int i = 0; i < 3; ++i) Engine::Frame(1.0 / 60.0);
  EXPECT_TRUE(GameData::GetBool("Leaderboard.Reported.lb-ovalon", false));
  EXPECT_EQ(Best("lb-ovalon"), 42);
  // Start is called only in this test, and the shared TearDown does not reset these two.
  RemoteHandler::ResetForTesting();
  RemoteConfig::Reset();
}

}  // namespace
}  // namespace ovalon
