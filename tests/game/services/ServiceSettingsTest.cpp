// Service settings: the shipped file, and a damaged one that keeps the defaults.
#include "game/services/ServiceSettings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace ovalon {
namespace {

using namespace std::chrono_literals;

TEST(ServiceSettingsTest, TheShippedSettingsNameEveryBoardAndAchievementAndSwitchTheNetworkOff) {
  // Get hands out shared settings, so they are reset before the test to load afresh and again at
  // the end to leave nothing behind for others.
  ServiceSettings::Reset();
  const ServiceSettings& s = ServiceSettings::Get();
  EXPECT_TRUE(s.remoteConfig.url.empty());
  EXPECT_TRUE(s.networkTime.url.empty());
  EXPECT_EQ(s.remoteConfig.environmentId, "production");
  EXPECT_EQ(s.gamesService.leaderboards.size(), 3u);
  EXPECT_EQ(s.gamesService.achievements.size(), 45u);
  EXPECT_EQ(s.gamesService.LeaderboardId("Mirrex"), "leaderboard_mirrex");
  EXPECT_EQ(s.gamesService.AchievementId("Lucky777"), "achievement_lucky777");
  // An unknown name comes back unchanged as its own id.
  EXPECT_EQ(s.gamesService.AchievementId("NotAnAchievement"), "NotAnAchievement");
  ServiceSettings::Reset();
}

TEST(ServiceSettingsTest, WrongValuesKeepTheirDefaultsAndGoodOnesAreRead) {
  LogCapture log;
  // Mixes good values with a negative timeout, wrong types and a section that is not an object, to
  // show that one bad value does not spoil its neighbours: readTimeoutMs is still read beside the
  // rejected connectTimeoutMs.
  auto doc = nlohmann::json::parse(R"({
    "remoteConfig": {"url": "http://127.0.0.1:9/c", "connectTimeoutMs": -5, "readTimeoutMs": 250,
                     "maxBodyBytes": "big", "environmentId": 7},
    "networkTime": "not an object",
    "gamesService": {"leaderboards": [1, 2], "achievements": {"A": "id-a", "B": 3}}
  })");
  ServiceSettings s = ServiceSettings::FromJson(doc);
  // Comparing with a default-built object keeps the test valid if those defaults change.
  ServiceSettings defaults;
  EXPECT_EQ(s.remoteConfig.url, "http://127.0.0.1:9/c");
  EXPECT_EQ(s.remoteConfig.readTimeout, 250ms);
  EXPECT_EQ(s.remoteConfig.connectTimeout, defaults.remoteConfig.connectTimeout);
  EXPECT_EQ(s.remoteConfig.maxBodyBytes, defaults.remoteConfig.maxBodyBytes);
  EXPECT_EQ(s.remoteConfig.environmentId, "production");
  EXPECT_EQ(s.networkTime.url, "");
  EXPECT_TRUE(s.gamesService.leaderboards.empty());
  // Entries are judged one by one: "A" is kept and "B", whose id is a number, is dropped.
  ASSERT_EQ(s.gamesService.achievements.size(), 1u);
  EXPECT_EQ(s.gamesService.AchievementId("A"), "id-a");
  EXPECT_TRUE(log.Contains("connectTimeoutMs"));
  EXPECT_TRUE(log.Contains("networkTime"));

  // A document that is not an object at all still yields complete default settings.
  EXPECT_EQ(ServiceSettings::FromJson(nlohmann::json::array()).remoteConfig.cacheFile, "remote-config.json");
}

}  // namespace
}  // namespace ovalon
