// The run summary's text and the per-mode target scores from their asset.
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "game/flow/GameplayManager.h"
#include "game/scenes/DisplayScore.h"
#include "game/scoring/TargetScores.h"

namespace ovalon::test {
namespace {

// The summary is checked as exact text from fixed numbers. The target scores are loaded from their
// real asset, so those checks look at order, completeness and agreement between the accessors
// instead of particular values. The current list depends on the global run mode, which the test
// sets before reading it.
TEST(DisplayScore, TheSummaryShowsScoreCoinsEarningsAndTheirSumWithSeparators) {
  EXPECT_EQ(DisplayScore::Summary("Score: ", "!", false, 1234567, 2500, 300), "Score: 1,234,567!");
  // The last line is coins plus earnings, and earnings may be negative: 2500 - 300 = 2200.
  EXPECT_EQ(DisplayScore::Summary("", "", true, 12345, 2500, -300), "12,345\r\n\r\n   2,500\r\n   -300\r\n   2,200");
  EXPECT_EQ(DisplayScore::Summary("", "", true, 0, 999, 1), "0\r\n\r\n   999\r\n   1\r\n   1,000");
}

TEST(TargetScores, EachModesListComesFromTheAssetBestFirst) {
  TargetScores targets;
  ASSERT_TRUE(targets.Load());
  for (GameMode mode : kGameModes) {
    const auto& list = targets.ScoresOf(mode);
    ASSERT_FALSE(list.empty()) << GameModes::Name(mode);
    // Equal neighbours are allowed; a score may just not exceed the one before it.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_GE(list[i - 1].score, list[i].score) << GameModes::Name(mode);
    for (const TargetScore& t : list) {
      EXPECT_FALSE(t.name.empty());
      EXPECT_FALSE(t.numberText.empty());
    }
    RunState::SetMode(mode);
    EXPECT_EQ(targets.GetCurrentScores().front().score, list.front().score);
  }
  // The loop leaves the last mode of kGameModes current, so Ovalon is set before the count is
  // compared with Ovalon's list.
  RunState::SetMode(GameMode::Ovalon);
  EXPECT_EQ(targets.maxOvalonScore(), targets.OvalonScores.front().score);
  EXPECT_EQ(targets.maxDustaraScore(), targets.DustaraScores.front().score);
  EXPECT_EQ(targets.maxMirrexScore(), targets.MirrexScores.front().score);
  EXPECT_EQ(targets.count(), static_cast<int>(targets.OvalonScores.size()));

  // A missing asset is an error and leaves the lists as they were.
  const int before = targets.count();
  // A missing asset is reported by the exception, not by a false result.
  EXPECT_THROW(targets.Load("no_such_target_scores"), AssetError);
  EXPECT_EQ(targets.count(), before);
}

}  // namespace
}  // namespace ovalon::test
