// Remote economy values against a real HTTP server on 127.0.0.1.
#include "game/data/RemoteHandler.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "game/services/RemoteConfigService.h"
#include "support/MainThreadPump.h"
#include "support/TestDataFolder.h"
#include "support/TestHttpServer.h"

namespace ovalon {
namespace {

using test::TestHttpServer;
using test::TestReply;
using namespace std::chrono_literals;

// Runs RemoteHandler against a local HTTP server and checks which of the three prices come from
// the server, the cache file or the built-in values. A test sets the server's reply, points the
// settings at it with UseServer, opens a LogCapture and calls StartAndWait, then compares with
// ExpectValues. Handler, service and settings are state of the whole process, so they are reset
// around each test.
class RemoteHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Work queued by an earlier test would otherwise run while this one pumps the queue.
    MainThreadQueue::Clear();
    RemoteHandler::ResetForTesting();
    RemoteConfig::Reset();
  }
  void TearDown() override {
    RemoteHandler::ResetForTesting();
    RemoteConfig::Reset();
    ServiceSettings::Reset();
  }

  // The short timeouts keep the held replies from slowing the tests. This does not reset
  // RemoteHandler: a test that starts it a second time for a new fetch calls ResetForTesting
  // first.
  void UseServer(const std::string& url) {
    ServiceSettings s;
    s.remoteConfig.url = url;
    s.remoteConfig.connectTimeout = 300ms;
    s.remoteConfig.readTimeout = 300ms;
    ServiceSettings::Set(s);
    RemoteConfig::Reset();
  }

  // Starts the handler as the scene does and plays frames until the fetch result has been applied.
  void StartAndWait(LogCapture& log) {
    // The log text is the signal that the fetch is over, so `log` must be capturing before the
    // start and must be new for each fetch: an old "Cached" line would end the wait at once.
    RemoteHandler::Start();
    ASSERT_TRUE(test::PumpMainThreadUntil(
        [&] { return log.Contains("Default") || log.Contains("Cached") || log.Contains("Remote"); }));
  }

  static void ExpectValues(int crate, int restart, int daily) {
    EXPECT_EQ(RemoteHandler::CratePrice, crate);
    EXPECT_EQ(RemoteHandler::RestartPrice, restart);
    EXPECT_EQ(RemoteHandler::MaxDailyReward, daily);
  }

  test::TestDataFolder folder;
  TestHttpServer server;
};

TEST_F(RemoteHandlerTest, WithNoServerTheBuiltInValuesStay) {
  UseServer("http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/config");
  LogCapture log;
  // Checked before the start as well, so the built-in values are known to be in place and not put
  // there by the failed fetch.
  ExpectValues(60000, 10000, 60000);
  StartAndWait(log);
  EXPECT_TRUE(log.Contains("Default"));
  ExpectValues(60000, 10000, 60000);
}

TEST_F(RemoteHandlerTest, APartialAnswerChangesOnlyWhatItCarries) {
  server.Set("/config", TestReply(200, R"({"CratePrice": 45000, "Unrelated": "x"})"));
  UseServer(server.Url("/config"));
  LogCapture log;
  StartAndWait(log);
  EXPECT_TRUE(log.Contains("Remote"));
  ExpectValues(45000, 10000, 60000);
}

TEST_F(RemoteHandlerTest, AWholeAnswerChangesAllThreeAndIsFetchedOncePerProcess) {
  server.Set("/config", TestReply(200, R"({"CratePrice": 1, "RestartPrice": 2, "MaxDailyReward": 3})"));
  UseServer(server.Url("/config"));
  LogCapture log;
  StartAndWait(log);
  ExpectValues(1, 2, 3);
  RemoteHandler::Start();
  // Waits for requests and runs their callbacks first, so that a second fetch, if one had started,
  // would show in the hit count.
  HttpClient::WaitForAll();
  MainThreadQueue::Drain();
  EXPECT_EQ(server.hits("/config"), 1);
  EXPECT_FALSE(server.lastQuery("/config")["userId"].empty());
  EXPECT_EQ(server.lastQuery("/config")["environmentId"], "production");
}

// A price below 0 would credit cash when paid: values outside their range are refused before they are used
// or cached, from the server and from a cache written by hand alike; the values in range still count.
TEST_F(RemoteHandlerTest, ValuesOutOfRangeAreNeitherUsedNorCached) {
  // One price in range, one below it and one above it, so a single answer shows that values are
  // judged one by one.
  server.Set("/config", TestReply(200, R"({"CratePrice": 45000, "RestartPrice": -1000000,
                                         "MaxDailyReward": 2000000000})"));
  UseServer(server.Url("/config"));
  // Read after UseServer, which replaces the settings that hold the file name.
  const std::string cache = Application::persistentDataPath() + "/" + ServiceSettings::Get().remoteConfig.cacheFile;
  LogCapture log;
  StartAndWait(log);
  EXPECT_TRUE(log.Contains("Remote"));
  EXPECT_TRUE(log.Contains("RestartPrice"));
  ExpectValues(45000, 10000, 60000);
  std::ifstream in(cache);
  const std::string cached((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(cached.find("45000"), std::string::npos) << cached;
  EXPECT_EQ(cached.find("RestartPrice"), std::string::npos) << cached;
  EXPECT_EQ(cached.find("MaxDailyReward"), std::string::npos) << cached;

  // Second half: the server is gone and the cache is written by hand. Without this reset the 45000
  // from above would still be in place and Start would not fetch again.
  RemoteHandler::ResetForTesting();
  UseServer("http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/config");
  std::ofstream(cache) << R"({"CratePrice": -1, "RestartPrice": 9000, "MaxDailyReward": -60000})";
  LogCapture offline;
  StartAndWait(offline);
  EXPECT_TRUE(offline.Contains("Cached"));
  // -1 and -60000 are refused and leave 60000 each; 9000 is in range and replaces 10000.
  ExpectValues(60000, 9000, 60000);
}

TEST_F(RemoteHandlerTest, AMalformedOrSlowAnswerKeepsTheCachedValuesOrTheDefaults) {
  struct {
    const char* name;
    TestReply reply;
    bool cache;
  } cases[] = {
      {"malformed, no cache", TestReply(200, "CratePrice=5"), false},
      {"malformed, cache", TestReply(200, "CratePrice=5"), true},
      {"slow, no cache", TestReply(200, R"({"CratePrice": 5})").Held(), false},
      {"slow, cache", TestReply(200, R"({"CratePrice": 5})").Held(), true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoteHandler::ResetForTesting();
    UseServer(server.Url("/config"));
    std::string cache = Application::persistentDataPath() + "/" + ServiceSettings::Get().remoteConfig.cacheFile;
    // The rows share one folder, so a cache left by an earlier row must go before this one decides
    // whether to have its own.
    std::filesystem::remove(cache);
    // Leaves out RestartPrice on purpose: it must stay at the built-in 10000 while the other two
    // change.
    if (c.cache) std::ofstream(cache) << R"({"CratePrice": 50000, "MaxDailyReward": 70000})";
    server.Set("/config", c.reply);
    LogCapture log;
    StartAndWait(log);
    // Released after the wait, so the held answer cannot arrive before the read timeout has
    // decided the outcome.
    server.Release();
    EXPECT_TRUE(log.Contains(c.cache ? "Cached" : "Default"));
    if (c.cache) ExpectValues(50000, 10000, 70000);
    else ExpectValues(60000, 10000, 60000);
  }
}

}  // namespace
}  // namespace ovalon
