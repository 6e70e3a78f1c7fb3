// Powerup upgrades: the catalogue's values and prices, the levels kept in the save store, and buying.
#include <gtest/gtest.h>

#include <numeric>

#include "game/data/GameData.h"
#include "game/progression/PowerupUpgrades.h"
#include "support/FreshStore.h"

namespace ovalon {
namespace {

using Upgrades = test::FreshStore;

// Finds the position that Purchase expects, so the tests don't depend on the catalogue's order. An
// unknown name records a failure but doesn't stop the test: the caller goes on with index 0.
int Index(std::string_view powerup) {
  const auto& all = PowerupUpgrades::POWERUPS();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].name == powerup) return static_cast<int>(i);
  ADD_FAILURE() << "no powerup " << powerup;
  return 0;
}

// Nothing is stored yet, so each getter has to fall back to the first value of its row.
TEST_F(Upgrades, ANewPlayerHasLevelZeroEverywhere) {
  EXPECT_FLOAT_EQ(PowerupUpgrades::totalHealth(), 0.5f);
  EXPECT_FLOAT_EQ(PowerupUpgrades::repairStrength(), 0.1f);
  EXPECT_FLOAT_EQ(PowerupUpgrades::magnetDuration(), 10);
  EXPECT_FLOAT_EQ(PowerupUpgrades::multiplierDuration(), 15);
  EXPECT_EQ(PowerupUpgrades::multiplierMax(), 2);
  EXPECT_FLOAT_EQ(PowerupUpgrades::turboDuration(), 5);
  EXPECT_FLOAT_EQ(PowerupUpgrades::freezeDuration(), 10);
  EXPECT_FLOAT_EQ(PowerupUpgrades::metalDuration(), 10);
  EXPECT_FLOAT_EQ(PowerupUpgrades::boomChance(), 1.0f / 3);
  EXPECT_FLOAT_EQ(PowerupUpgrades::shrinkChance(), 1.0f / 3);
}

TEST_F(Upgrades, CatalogueRowsAndStorageKeys) {
  const auto& all = PowerupUpgrades::POWERUPS();
  std::vector<std::string> keys;
  for (const auto& p : all)
    for (const auto& u : p.upgrades) {
      keys.push_back(PowerupUpgrades::GetSaveName(p, u));
      // Level 0 is free, so a row has one value more than it has prices: prices[i] pays for the
      // step from level i to level i + 1.
      EXPECT_EQ(u.values.size(), u.prices.size() + 1) << keys.back();
    }
  // The keys are spelled out because saved levels are found by them. Renaming a powerup or an
  // upgrade changes its key, and levels stored under the old one would no longer be read.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "PowerupUpgrades.Health.Total Health", "PowerupUpgrades.Repair.Health Recovered",
                      "PowerupUpgrades.Magnet.Duration", "PowerupUpgrades.Multiplier.Duration",
                      "PowerupUpgrades.Multiplier.Max Multiplier", "PowerupUpgrades.Turbo.Duration",
                      "PowerupUpgrades.Freeze.Duration", "PowerupUpgrades.Metal.Duration",
                      "PowerupUpgrades.Boom.Strength", "PowerupUpgrades.Shrink.Strength"}));

  // Each level of a default row adds a fifth of level 0; the top is three times level 0.
  std::vector<float> row = PowerupUpgrades::GetValues(0.5f, 3);
  // Eleven values are levels 0 to 10. The assertion comes before the loop, which takes its length
  // from the row and would pass on an empty one.
  ASSERT_EQ(row.size(), 11u);
  for (size_t i = 0; i < row.size(); ++i) EXPECT_NEAR(row[i], 0.5f + 0.1f * static_cast<float>(i), 1e-6f);
  EXPECT_FLOAT_EQ(all[static_cast<size_t>(Index("Turbo"))].upgrades[0].values.back(), 15);
}

TEST_F(Upgrades, DefaultPricesRiseWithTheSquareOfTheLevel) {
  const auto& health = PowerupUpgrades::POWERUPS()[0].upgrades[0];
  // The price of level n is 5000 * n * n: 5000 for level 1 and 500000 for level 10. The squares of
  // 1 to 10 add up to 385, which gives the total of 1925000.
  EXPECT_EQ(health.prices.front(), 5000);
  EXPECT_EQ(health.prices[9], 500000);
  EXPECT_EQ(std::accumulate(health.prices.begin(), health.prices.end(), 0), 1925000);
}

TEST_F(Upgrades, StoredLevelsChangeTheValuesOnTheNextRead) {
  // The levels are written straight to the store, past Purchase, so the getters must read it on
  // each call. Level 10 gives 0.5 * 3 = 1.5, level 5 doubles 1/3 to 2/3, and level 3 gives 5 + 3 *
  // 1 = 8.
  GameData::SetInt("PowerupUpgrades.Health.Total Health", 10);
  GameData::SetInt("PowerupUpgrades.Boom.Strength", 5);
  GameData::SetInt("PowerupUpgrades.Turbo.Duration", 3);
  EXPECT_FLOAT_EQ(PowerupUpgrades::totalHealth(), 1.5f);
  EXPECT_FLOAT_EQ(PowerupUpgrades::boomChance(), 2.0f / 3);
  EXPECT_FLOAT_EQ(PowerupUpgrades::turboDuration(), 8);
  EXPECT_FLOAT_EQ(PowerupUpgrades::shrinkChance(), 1.0f / 3);  // its own key
}

TEST_F(Upgrades, MaxMultiplierHasThreeLevelsAndTwoPrices) {
  const int multiplier = Index("Multiplier");
  GameData::SetCash(100000);
  EXPECT_EQ(PowerupUpgrades::multiplierMax(), 2);
  // The second argument picks the upgrade row within the powerup: 0 is Duration, 1 is Max
  // Multiplier. The two steps cost 5000 and 25000, taking the cash from 100000 to 95000 and then
  // 70000.
  ASSERT_TRUE(PowerupUpgrades::Purchase(multiplier, 1));
  EXPECT_EQ(GameData::GetCash(), 95000);
  EXPECT_EQ(PowerupUpgrades::multiplierMax(), 4);
  ASSERT_TRUE(PowerupUpgrades::Purchase(multiplier, 1));
  EXPECT_EQ(GameData::GetCash(), 70000);
  EXPECT_EQ(PowerupUpgrades::multiplierMax(), 8);
  // Maxed: no third level, no charge.
  EXPECT_FALSE(PowerupUpgrades::Purchase(multiplier, 1));
  EXPECT_EQ(GameData::GetCash(), 70000);
  EXPECT_EQ(GameData::GetInt("PowerupUpgrades.Multiplier.Max Multiplier"), 2);
  // The duration row beside it is untouched.
  EXPECT_FLOAT_EQ(PowerupUpgrades::multiplierDuration(), 15);
}

TEST_F(Upgrades, ExactCashBuysTheLevelAndTooLittleBuysNothing) {
  const int magnet = Index("Magnet");
  // One short of the first price, 5000.
  GameData::SetCash(4999);
  EXPECT_FALSE(PowerupUpgrades::Purchase(magnet, 0));
  EXPECT_EQ(GameData::GetCash(), 4999);
  // HasKey is stricter than reading the level: it also catches a refused purchase that writes a
  // zero.
  EXPECT_FALSE(GameData::HasKey("PowerupUpgrades.Magnet.Duration"));

  GameData::SetCash(5000);
  ASSERT_TRUE(PowerupUpgrades::Purchase(magnet, 0));
  EXPECT_EQ(GameData::GetCash(), 0);
  EXPECT_EQ(GameData::GetInt("PowerupUpgrades.Magnet.Duration"), 1);
  // One level adds a fifth of the base duration: 10 + 2 = 12.
  EXPECT_FLOAT_EQ(PowerupUpgrades::magnetDuration(), 12);
  // The next level costs the next price.
  GameData::SetCash(20000);
  // The second level costs 5000 * 2 * 2 = 20000, again the exact cash, so a charge at the first
  // level's price would leave 15000 behind.
  ASSERT_TRUE(PowerupUpgrades::Purchase(magnet, 0));
  EXPECT_EQ(GameData::GetCash(), 0);
}

TEST_F(Upgrades, ADefaultRowStopsAtLevelTen) {
  // Level 10 is stored directly instead of being bought step by step. The cash is far above the
  // highest default price, 500000, so only the level cap can refuse the purchase.
  GameData::SetInt("PowerupUpgrades.Metal.Duration", 10);
  GameData::SetCash(10000000);
  EXPECT_FALSE(PowerupUpgrades::Purchase(Index("Metal"), 0));
  EXPECT_EQ(GameData::GetCash(), 10000000);
  EXPECT_FLOAT_EQ(PowerupUpgrades::metalDuration(), 30);
}

}  // namespace
}  // namespace ovalon
