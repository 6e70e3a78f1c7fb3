// The weighted draw behind crates and their rewards, and the crate table: only Rookie crates on the track,
// the prices and keys, and the first Rookie crate of a new player.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "game/core/MathExtension.h"
#include "game/data/GameData.h"
#include "game/data/RemoteHandler.h"
#include "game/progression/CrateRewards.h"
#include "support/FreshStore.h"

namespace ovalon::test {
namespace {

// Counts n draws by key. Key is taken from the table's element type with const stripped, so one
// helper serves both a map, whose keys are const, and a vector of pairs. A key that is never drawn
// has no entry in the result.
template <class Table, class Key = std::remove_cvref_t<decltype(std::declval<Table>().begin()->first)>>
std::map<Key, int> Draws(const Table& table, int n) {
  std::map<Key, int> counts;
  for (int i = 0; i < n; ++i) ++counts[MathExtension::WeightedRandom(table)];
  return counts;
}

TEST(WeightedRandom, KeysComeInProportionToTheirWeightsAndAZeroWeightNever) {
  // The fixed seed makes the counts repeatable. At 40000 draws the standard deviation of a 0.75
  // share is about 0.002, so the 0.01 tolerance is more than four deviations wide.
  Random::InitState(3);
  constexpr int n = 40000;
  {
    const std::map<char, int> table{{'A', 0}, {'B', 3}, {'C', 1}};
    auto counts = Draws(table, n);
    EXPECT_EQ(counts['A'], 0);
    EXPECT_NEAR(counts['B'] / double(n), 0.75, 0.01);
    EXPECT_NEAR(counts['C'] / double(n), 0.25, 0.01);
  }
  {
    // These weights add up to 2, not 1, so the shares hold only if the draw scales by the total:
    // 0.5 / 2 = 0.25 and 1.5 / 2 = 0.75.
    const std::map<std::string, float> table{{"a", 0.0f}, {"b", 0.5f}, {"c", 1.5f}};
    auto counts = Draws(table, n);
    EXPECT_EQ(counts["a"], 0);
    EXPECT_NEAR(counts["b"] / double(n), 0.25, 0.01);
    EXPECT_NEAR(counts["c"] / double(n), 0.75, 0.01);
  }
  {
    // A table of pairs is walked in its own order; a single key with weight always wins.
    const std::vector<std::pair<int, int>> table{{7, 0}, {3, 5}, {9, 0}};
    // Comparing whole maps also rules out stray keys: a single draw of 7 or 9 would add an entry.
    EXPECT_EQ(Draws(table, 200), (std::map<int, int>{{3, 200}}));
  }
}

TEST(WeightedRandom, TheDrawWalksTheTableInItsOrderWithTheSharedGenerator) {
  // With the generator put back, the same draws come again; the walk order decides which key a draw hits.
  const std::vector<std::pair<char, int>> forward{{'x', 1}, {'y', 1}, {'z', 2}};
  Random::InitState(21);
  // The state is saved before the first draw so that the loop below can replay the same random
  // numbers by hand.
  const Random::State start = Random::state();
  std::vector<char> first;
  for (int i = 0; i < 32; ++i) first.push_back(MathExtension::WeightedRandom(forward));
  Random::SetState(start);
  // The replay stays in step only if each draw takes exactly one Range(0, 4), 4 being the total
  // weight 1 + 1 + 2. An extra random call inside WeightedRandom would shift the later
  // comparisons.
  for (int i = 0; i < 32; ++i) {
    // b in [0, 4): 0 -> x, 1 -> y, 2 and 3 -> z.
    const int b = Random::Range(0, 4);
    EXPECT_EQ(first[i], b == 0 ? 'x' : b == 1 ? 'y' : 'z') << i;
  }
}

TEST(WeightedRandom, AnEmptyOrWeightlessTableIsAnInvalidInputDictionary) {
  // Turns the outcome into text so that a missing exception shows up as a mismatch. Only
  // invalid_argument is caught; another exception type escapes and fails the test.
  auto message = [](auto&& draw) -> std::string {
    try {
      draw();
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(message([] { return MathExtension::WeightedRandom(std::map<int, int>{}); }), "Invalid input dictionary");
  // A table with entries but a total weight of zero must be refused just like an empty one, for
  // int and for float weights.
  EXPECT_EQ(message([] { return MathExtension::WeightedRandom(std::map<int, int>{{1, 0}, {2, 0}}); }),
            "Invalid input dictionary");
  EXPECT_EQ(message([] { return MathExtension::WeightedRandom(std::map<int, float>{}); }), "Invalid input dictionary");
  EXPECT_EQ(message([] { return MathExtension::WeightedRandom(std::map<int, float>{{1, 0.0f}}); }),
            "Invalid input dictionary");
}

class CrateTable : public FreshStore {
 protected:
  // CratePrice and the table are static and outlive each test. The price goes back first because
  // BuildTable reads it; in the other order the table would keep the test's price.
  void TearDown() override {
    RemoteHandler::CratePrice = RemoteHandler::DEFAULT_CRATE_PRICE;
    CrateRewards::BuildTable();
    FreshStore::TearDown();
  }
};

TEST_F(CrateTable, TheTableHoldsEachCratesNamePriceKeyAndRewardWeights) {
  // Only the Rookie cost follows CratePrice, and it is picked up when the table is built, so the
  // price has to be set before BuildTable.
  RemoteHandler::CratePrice = 45000;
  CrateRewards::BuildTable();
  struct Row { CrateType type; const char* name; int cost; const char* key; int weight; int cash; };
  for (Row r : {Row{CrateType::Rookie, "Rookie Crate", 45000, "RookieCrates", 1, 8},
                Row{CrateType::Contender, "Contender Crate", 15000, "ContenderCrates", 0, 6},
                Row{CrateType::Pro, "Pro Crate", 60000, "ProCrates", 0, 6},
                Row{CrateType::Champion, "Champion Crate", 250000, "ChampionCrates", 0, 6},
                Row{CrateType::Legend, "Legend Crate", 1000000, "LegendCrates", 0, 6}}) {
    const auto& p = CrateRewards::GetCrateParameters(r.type);
    EXPECT_EQ(p.type, r.type);
    EXPECT_EQ(p.name, r.name);
    EXPECT_EQ(p.cost, r.cost) << r.name;
    EXPECT_EQ(p.key, r.key);
    EXPECT_EQ(p.weight, r.weight) << r.name;
    using K = CrateRewards::RewardKind;
    // The vector comparison fixes the order of the rewards as well as their weights. Drawn by
    // weight, an unlockable has 2 of 10 parts in a Rookie crate and 2 of 8 in the others.
    EXPECT_EQ(p.rewards, (std::vector<std::pair<K, int>>{{K::Unlockable, 2}, {K::Cash, r.cash}})) << r.name;
  }
  EXPECT_EQ(CrateRewards::crateCost(), 45000);
}

TEST_F(CrateTable, OnlyRookieCratesAreFoundOnTheTrack) {
  Random::InitState(8);
  for (int i = 0; i < 500; ++i) {
    const auto [type, parameters] = CrateRewards::GetRandomCrate();
    ASSERT_EQ(type, CrateType::Rookie);
    // Compares addresses: the draw must hand out the table's own entry, not a copy.
    ASSERT_EQ(parameters, &CrateRewards::GetCrateParameters(CrateType::Rookie));
  }
}

TEST_F(CrateTable, ANewPlayerOwnsOneRookieCrateAndAnEmptiedCountStaysEmpty) {
  Scene* scene = SceneManager::CreateScene("crates");
  auto* rewards = scene->CreateGameObject("CrateRewards")->AddComponent<CrateRewards>();
  rewards->Initialize();
  EXPECT_EQ(GameData::GetInt("RookieCrates"), 1);
  // A stored zero differs from a key that was never written. The second Initialize must leave it
  // alone, or a player could get a new crate on each start.
  GameData::SetInt("RookieCrates", 0);
  rewards->Initialize();
  EXPECT_EQ(GameData::GetInt("RookieCrates"), 0);
  Engine::Reset();
}

}  // namespace
}  // namespace ovalon::test
