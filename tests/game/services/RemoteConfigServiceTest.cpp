/*
 * Runs the config service against a local HTTP server and checks which source ends up supplying
 * the values: the remote answer, the cached file or the caller's default. Each fetch completes
 * through the main-thread queue, so a test must pump that queue before it can see a result. A good
 * answer is written to the cache file, which a later service with the same settings reads when its
 * own fetch fails.
 */
#include "game/services/RemoteConfigService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "support/MainThreadPump.h"
#include "support/TestDataFolder.h"
#include "support/TestHttpServer.h"

namespace ovalon {
namespace {

using test::TestHttpServer;
using test::TestReply;
using namespace std::chrono_literals;

class RemoteConfigServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { MainThreadQueue::Clear(); }

  RemoteConfigSettings SettingsFor(const std::string& url) {
    RemoteConfigSettings s;
    s.url = url;
    s.environmentId = "test-env";
    // Short timeouts keep the cases with a silent or absent server quick.
    s.connectTimeout = 300ms;
    s.readTimeout = 300ms;
    return s;
  }

  // One fetch, played to its completion.
  ConfigResponse Fetch(RemoteConfigService& service) {
    std::optional<ConfigResponse> response;
    // The handler writes to a local by reference, so it is unsubscribed before this function
    // returns.
    int id = service.SubscribeFetchCompleted([&](const ConfigResponse& r) { response = r; });
    service.FetchConfigs();
    EXPECT_TRUE(test::PumpMainThreadUntil([&] { return response.has_value(); }));
    service.Unsubscribe(id);
    // If the pump gives up, the expectation above has already failed and an empty response lets
    // the test carry on without reading an unset optional.
    return response.value_or(ConfigResponse{});
  }

  test::TestDataFolder folder;
  TestHttpServer server;
};

TEST_F(RemoteConfigServiceTest, ARemoteAnswerIsUsedCachedAndSentWithTheIdentifiers) {
  server.Set("/config", {200, R"({"CratePrice": 45000, "RestartPrice": 9000})"});
  RemoteConfigService service(SettingsFor(server.Url("/config")));
  service.SetCustomUserID("device 1");

  ConfigResponse r = Fetch(service);
  EXPECT_EQ(r.requestOrigin, ConfigOrigin::Remote);
  EXPECT_EQ(service.GetInt("CratePrice", 1), 45000);
  EXPECT_EQ(service.GetInt("RestartPrice", 1), 9000);
  // The answer has no such key, so the caller's own fallback of 123 comes back.
  EXPECT_EQ(service.GetInt("MaxDailyReward", 123), 123);
  auto query = server.lastQuery("/config");
  EXPECT_EQ(query["environmentId"], "test-env");
  // The space must survive the trip through the query string and arrive as one value.
  EXPECT_EQ(query["userId"], "device 1");
  EXPECT_TRUE(std::filesystem::exists(service.cachePath()));

  // The next process finds no server: the cached answer comes back, marked as cached.
  std::string nowhere = "http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/config";
  // Built from the same settings apart from the address, so it finds the cache file the first
  // service wrote.
  RemoteConfigService offline(SettingsFor(nowhere));
  ConfigResponse again = Fetch(offline);
  EXPECT_EQ(again.requestOrigin, ConfigOrigin::Cached);
  EXPECT_EQ(again.status, WebRequestResult::ConnectionError);
  EXPECT_EQ(offline.GetInt("CratePrice", 1), 45000);
}

TEST_F(RemoteConfigServiceTest, FailedFetchesFallBackToTheCacheOrToDefaults) {
  struct Case {
    const char* name;
    TestReply reply;
    WebRequestResult status;
  } cases[] = {
      {"malformed body", {200, "{\"CratePrice\": 4"}, WebRequestResult::DataProcessingError},
      {"not an object", {200, "[1, 2, 3]"}, WebRequestResult::DataProcessingError},
      {"server error", {503, "{}"}, WebRequestResult::ProtocolError},
      {"slow server", TestReply(200, R"({"CratePrice": 1})").Held(), WebRequestResult::ConnectionError},
  };
  for (bool withCache : {false, true}) {
    for (auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (withCache ? " with a cache" : " without a cache"));
      RemoteConfigService service(SettingsFor(server.Url("/config")));
      // All cases share one cache path, so a file from an earlier case would turn an expected
      // Default into Cached.
      std::filesystem::remove(service.cachePath());
      // The temporary stream closes at the end of this statement, so the file is complete before
      // the fetch reads it.
      if (withCache) std::ofstream(service.cachePath()) << R"({"CratePrice": 777})";
      server.Set("/config", c.reply);

      ConfigResponse r = Fetch(service);
      // Lets go of the held reply before the next case sets a new one.
      server.Release();
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.requestOrigin, withCache ? ConfigOrigin::Cached : ConfigOrigin::Default);
      EXPECT_EQ(service.GetInt("CratePrice", 60000), withCache ? 777 : 60000);
      // A failed fetch never replaces the last good answer.
      if (withCache) {
        std::ifstream in(service.cachePath());
        std::string kept((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(kept, R"({"CratePrice": 777})");
      }
    }
  }
}

TEST_F(RemoteConfigServiceTest, ADamagedCacheCountsAsNone) {
  RemoteConfigService service(SettingsFor(""));  // no address: nothing is asked
  std::ofstream(service.cachePath()) << "{ not json";
  ConfigResponse r = Fetch(service);
  EXPECT_EQ(r.requestOrigin, ConfigOrigin::Default);
  EXPECT_EQ(service.GetInt("CratePrice", 60000), 60000);
}

TEST_F(RemoteConfigServiceTest, OnlyWholeNumbersInTheIntegerRangeAreRead) {
  // The edges of a 32-bit int: 2147483648 is one too many, -2147483648 just fits, and 4294967296
  // would become 0 if it were merely cut to 32 bits.
  server.Set("/config", {200, R"({"a": 12, "b": -5, "c": 1.5, "d": "300", "e": 2147483648,
                                  "f": -2147483648, "g": true, "h": null, "i": 4294967296})"});
  RemoteConfigService service(SettingsFor(server.Url("/config")));
  ASSERT_EQ(Fetch(service).requestOrigin, ConfigOrigin::Remote);
  struct {
    const char* key;
    // 7 is the fallback, so it marks each rejected value. The minimum is written as a subtraction
    // because 2147483648 alone does not fit an int.
    int expected;
  } cases[] = {{"a", 12}, {"b", -5}, {"c", 7}, {"d", 7}, {"e", 7}, {"f", -2147483647 - 1},
               {"g", 7},  {"h", 7},  {"i", 7}, {"missing", 7}};
  for (auto& c : cases) EXPECT_EQ(service.GetInt(c.key, 7), c.expected) << c.key;
}

TEST_F(RemoteConfigServiceTest, ACompletionAfterTheServiceIsGoneIsDropped) {
  server.Set("/config", {200, R"({"CratePrice": 1})"});
  bool called = false;
  {
    RemoteConfigService service(SettingsFor(server.Url("/config")));
    service.SubscribeFetchCompleted([&](const ConfigResponse&) { called = true; });
    service.FetchConfigs();
    // The request finishes while the service still exists, but its completion is not drained until
    // after the destructor has run.
    HttpClient::WaitForAll();
  }
  MainThreadQueue::Drain();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace ovalon
