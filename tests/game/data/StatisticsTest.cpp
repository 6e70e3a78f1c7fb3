// Lifetime statistics: where they are kept, how the screen shows them, and the time and distance texts.
#include "game/data/Statistics.h"

#include <filesystem>
#include <iterator>
#include <map>

#include "game/data/NumberFormat.h"
#include "game/data/UnlockableData.h"
#include "support/AllocationCounter.h"
#include "support/FreshStore.h"

namespace ovalon {
namespace {

// Culture and goal source are static, so both are set before and cleared after each test;
// otherwise the expected texts would depend on which test ran earlier.
class StatisticsTest : public test::FreshStore {
 protected:
  void SetUp() override {
    FreshStore::SetUp();
    NumberFormat::SetCulture(*NumberCulture::ByName("en-US"));
    // With no source, the goal row shows 0%, which the fresh-store test relies on.
    Statistics::SetGoalProgressSource({});
  }
  void TearDown() override {
    NumberFormat::ResetCulture();
    Statistics::SetGoalProgressSource({});
    FreshStore::TearDown();
  }

  // label -> shown value, over all groups
  static std::map<std::string, std::string> Shown() {
    // Each row's value is worked out during this call, so counters have to be set before it. The
    // heading is part of the key so that equal labels in two groups stay apart; a repeated pair
    // would collapse into one entry and lower the row count.
    std::map<std::string, std::string> rows;
    for (const auto& group : Statistics::DisplayGroups())
      for (const auto& row : group.rows) rows[group.heading + "/" + row.label] = row.value();
    return rows;
  }
};

TEST_F(StatisticsTest, CountersLiveInTheStoreUnderTheirKeysWithTheirTypesAndAreNotSavedAtOnce) {
  // The counters hold no number of their own that the test could read back: each change is checked
  // below through the store, under the key's literal name, since renaming a key would lose
  // players' totals.
  Statistics::LapsCompleted += 2;
  ++Statistics::Overtakes;
  Statistics::RepairsUsed += 1;
  Statistics::TimeRaced += 0.02;
  Statistics::TimeRaced += 0.02;
  Statistics::DistanceDriven += 12.5;
  Statistics::RacesComplete += 1;
  Statistics::RacesComplete -= 1;  // a resumed run takes its race back

  EXPECT_EQ(GameData::GetInt("Stat.LapsComplete"), 2);
  EXPECT_EQ(GameData::GetInt("Stat.Overtakes"), 1);
  EXPECT_EQ(GameData::GetInt("Stat.Powerup.RepairsUsed"), 1);
  EXPECT_DOUBLE_EQ(GameData::GetDouble("Stat.TimeRaced"), 0.04);
  EXPECT_DOUBLE_EQ(GameData::GetDouble("Stat.DistanceDriven"), 12.5);
  EXPECT_EQ(GameData::GetInt("Stat.RacesComplete"), 0);
  // Times and distances are doubles for life: reading them as whole numbers is a type error.
  EXPECT_THROW(GameData::GetInt("Stat.TimeRaced"), InvalidCastError);

  // Counting marks the store as changed but writes no file; a save on each counted event would be
  // far too frequent.
  EXPECT_TRUE(GameData::isDirty());
  EXPECT_FALSE(std::filesystem::exists(GameData::savePath()));
  // The money statistics are the ones the cash operations keep.
  GameData::AddCash(250);
  // A purchase raises only the spent total. Earned stays at 250 and does not drop to the 150 left
  // in hand.
  GameData::MakePurchase(100);
  EXPECT_EQ(Statistics::MoneyEarned, 250);
  EXPECT_EQ(Statistics::MoneySpent, 100);
}

TEST_F(StatisticsTest, AFreshStoreShowsZeroEverywhere) {
  auto rows = Shown();
  // 35 is 3 high scores, 13 general, 5 wreck, 10 powerup and 4 money rows.
  EXPECT_EQ(rows.size(), 35u);
  // Not everything starts at nothing: a fresh store already counts two sponsors and one number
  // font, but no car. The totals are asked from UnlockableData, so adding an item does not break
  // the test.
  for (const auto& [label, value] : rows) {
    if (label == "General/Time Spent Racing" || label == "General/Air Time" || label == "General/Time Spent In Oil")
      EXPECT_EQ(value, "0.0 s") << label;
    else if (label == "General/Distance Driven")
      EXPECT_EQ(value, "0.0 mi. (0.0 km)");
    else if (label == "General/Goal Progress")
      EXPECT_EQ(value, "0%");
    else if (label == "General/Cars Owned")
      EXPECT_EQ(value, "0/" + std::to_string(UnlockableData::Cars::carCount()));
    else if (label == "General/Sponsorship Deals")
      EXPECT_EQ(value, "2/" + std::to_string(UnlockableData::Sponsors::sponsorCount()));
    else if (label == "General/Number Fonts Owned")
      EXPECT_EQ(value, "1/" + std::to_string(UnlockableData::Fonts::fontCount()));
    else
      EXPECT_EQ(value, "0") << label;
  }
}

TEST_F(StatisticsTest, EachRowShowsItsOwnStatistic) {
  // A distinct value for every counter, so a row wired to the wrong one shows the wrong number.
  struct Wire {
    // Has to match the "heading/label" key that Shown builds. A misspelt one looks up an empty
    // string and fails.
    const char* row;
    const IntStatistic* stat;
  } wires[] = {
      {"General/Laps Complete", &Statistics::LapsCompleted},
      {"General/Races Complete", &Statistics::RacesComplete},
      {"General/Overtakes", &Statistics::Overtakes},
      {"General/Pit Stops", &Statistics::PitStops},
      {"General/Crates Collected", &Statistics::CratesCollected},
      {"Wrecks/Cars Wrecked", &Statistics::CarsWrecked},
      {"Wrecks/Cars Frozen", &Statistics::CarsFrozen},
      {"Wrecks/Shrunken Cars Wrecked", &Statistics::ShrunkCarsWrecked},
      {"Wrecks/Cars Wrecked With Metal", &Statistics::MetalCarsWrecked},
      {"Wrecks/Cars Exploded", &Statistics::CarsExploded},
      {"Powerups/Powerups Used", &Statistics::PowerupsUsed},
      {"Powerups/Repair Powerups Collected", &Statistics::RepairsUsed},
      {"Powerups/Multiplier Powerups Collected", &Statistics::MultipliersUsed},
      {"Powerups/Boom Powerups Collected", &Statistics::BoomsUsed},
      {"Powerups/Magnet Powerups Collected", &Statistics::MagnetsUsed},
      {"Powerups/Shrink Powerups Collected", &Statistics::ShrinkUsed},
      {"Powerups/Turbo Powerups Collected", &Statistics::TurbosUsed},
      {"Powerups/Freeze Powerups Collected", &Statistics::FreezesUsed},
      {"Powerups/Metal Powerups Collected", &Statistics::MetalUsed},
      {"Powerups/Random Powerups Collected", &Statistics::RandomUsed},
      {"Money/Money Earned", &Statistics::MoneyEarned},
      {"Money/Money Spent", &Statistics::MoneySpent},
      {"Money/Coins Collected", &Statistics::CoinsCollected},
      {"Money/Sponsor Earnings", &Statistics::MoneyEarnedFromSponsors},
  };
  // The 24 counters get 1001 to 1024, so each shown number also needs a thousands separator, as in
  // "1,001".
  int value = 1001;
  // Assigning through a pointer to const works because the value written goes to the store, not
  // into the statistic object.
  for (const auto& w : wires) *w.stat = value++;
  GameData::SetHighScore(GameMode::Ovalon, 12345);
  GameData::SetHighScore(GameMode::Dustara, 678);
  GameData::SetHighScore(GameMode::Mirrex, 1000000);
  // 3725.4 s is 3600 + 2 * 60 + 5.4; the fraction is dropped, giving "1 hr 2 min 5.0 s".
  Statistics::TimeRaced = 3725.4;
  Statistics::AirTime = 61;
  Statistics::OilTime = 0.3;
  // Ten miles of 1609.344 m; 16.09 km is rounded to 16.1.
  Statistics::DistanceDriven = 16093.44;
  // 0.999 shows as 99%, because the percentage is cut off rather than rounded; 100% must not
  // appear before the goals are complete.
  Statistics::SetGoalProgressSource([] { return 0.999f; });

  auto rows = Shown();
  // The numbering starts again and walks the table in the same order, so each row is compared with
  // the value its own counter was given.
  value = 1001;
  for (const auto& w : wires) EXPECT_EQ(rows[w.row], NumberFormat::N(int64_t{value++})) << w.row;
  EXPECT_EQ(rows["High Scores/Ovalon"], "12,345");
  EXPECT_EQ(rows["High Scores/Dustara"], "678");
  EXPECT_EQ(rows["High Scores/Mirrex"], "1,000,000");
  EXPECT_EQ(rows["General/Time Spent Racing"], "1 hr 2 min 5.0 s");
  EXPECT_EQ(rows["General/Air Time"], "1 min 1.0 s");
  EXPECT_EQ(rows["General/Time Spent In Oil"], "0.0 s");
  EXPECT_EQ(rows["General/Distance Driven"], "10.0 mi. (16.1 km)");
  EXPECT_EQ(rows["General/Goal Progress"], "99%");
}

TEST_F(StatisticsTest, CountingWhatTheSaveAlreadyHoldsTouchesNoHeap) {
  // Every pickup, wreck and physics step counts: once the player's save holds a statistic, reading it,
  // adding to it and taking from it must not allocate, the first time in a program's life included.
  const IntStatistic* ints[] = {
      &Statistics::LapsCompleted,  &Statistics::RacesComplete,     &Statistics::Overtakes,
      &Statistics::PitStops,       &Statistics::CratesCollected,   &Statistics::CarsWrecked,
      &Statistics::ShrunkCarsWrecked, &Statistics::MetalCarsWrecked, &Statistics::CarsFrozen,
      &Statistics::CarsExploded,   &Statistics::PowerupsUsed,      &Statistics::RepairsUsed,
      &Statistics::MetalUsed,      &Statistics::BoomsUsed,         &Statistics::ShrinkUsed,
      &Statistics::MultipliersUsed, &Statistics::FreezesUsed,      &Statistics::MagnetsUsed,
      &Statistics::TurbosUsed,     &Statistics::RandomUsed,        &Statistics::CoinsCollected,
      &Statistics::MoneyEarned,    &Statistics::MoneySpent,        &Statistics::MoneyEarnedFromSponsors,
  };
  const DoubleStatistic* doubles[] = {&Statistics::TimeRaced, &Statistics::DistanceDriven, &Statistics::AirTime,
                                      &Statistics::OilTime};
  // The save as a player's holds it, written by name.
  for (const IntStatistic* stat : ints) GameData::SetInt(stat->key(), 5);
  // Creating an entry may allocate, so all keys are put in before the counting scope opens.
  for (const DoubleStatistic* stat : doubles) GameData::SetDouble(stat->key(), 2.5);

  // Results are gathered in plain variables and checked after the scope, since a test macro inside
  // it could allocate and spoil the count.
  int64_t sum = 0;
  double seconds = 0;
  int64_t allocations = 0;
  {
    test::AllocationCounter::Scope scope;
    for (const IntStatistic* stat : ints) {
      *stat += 3;
      // Each counter goes 5 + 3 + 1 - 2 = 7.
      ++*stat;
      *stat -= 2;
      sum += stat->get();
    }
    for (const DoubleStatistic* stat : doubles) {
      *stat += 0.02;
      seconds += stat->get();
    }
    // Read while the scope is still open, right after the last counter operation.
    allocations = scope.count();
  }
  EXPECT_EQ(allocations, 0);
  // 24 counters at 7 give 168. Using the sums also proves that the reads returned the updated
  // values.
  EXPECT_EQ(sum, 7 * static_cast<int64_t>(std::size(ints)));
  // 2.5 + 0.02 is 2.52 for each of the four, 10.08 in total.
  EXPECT_DOUBLE_EQ(seconds, 2.52 * static_cast<double>(std::size(doubles)));
  for (const IntStatistic* stat : ints) EXPECT_EQ(GameData::GetInt(stat->key()), 7) << stat->key();
  // Adding to a time or distance stored as something else is refused and leaves the value alone.
  GameData::DeleteKey(Statistics::AirTime.key());
  // The double is deleted first, so that the entry now holds an int under a key that the statistic
  // treats as a double.
  GameData::SetInt(Statistics::AirTime.key(), 3);
  EXPECT_THROW(Statistics::AirTime += 1.0, InvalidCastError);
  EXPECT_EQ(GameData::GetInt(Statistics::AirTime.key()), 3);
  // A time not yet in the save starts from nothing.
  GameData::DeleteKey(Statistics::OilTime.key());
  // With the key gone, the addition has to create the entry, and as a double, or the read below
  // would throw.
  Statistics::OilTime += 0.5;
  EXPECT_DOUBLE_EQ(GameData::GetDouble(Statistics::OilTime.key()), 0.5);
}

TEST_F(StatisticsTest, GroupsAndRowsComeInTheScreensOrder) {
  std::vector<std::string> headings;
  std::vector<size_t> sizes;
  for (const auto& g : Statistics::DisplayGroups()) {
    headings.push_back(g.heading);
    sizes.push_back(g.rows.size());
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"High Scores", "General", "Wrecks", "Powerups", "Money"}));
  // Adding a row to a group means changing this list and the total of 35 in the fresh-store test.
  EXPECT_EQ(sizes, (std::vector<size_t>{3, 13, 5, 10, 4}));
  const auto& general = Statistics::DisplayGroups()[1].rows;
  EXPECT_EQ(general.front().label, "Laps Complete");
  // First, ninth and last labels are pinned, so a row moved across the middle is noticed even when
  // the group's size stays the same.
  EXPECT_EQ(general[8].label, "Cars Owned");
  EXPECT_EQ(general.back().label, "Goal Progress");
}

TEST_F(StatisticsTest, TimeTextLeavesOutZeroPartsButAlwaysShowsWholeSeconds) {
  struct {
    // The time is rounded to milliseconds, then cut to whole seconds: 59.4 gives 59, while 59.9996
    // becomes 60,000 ms and so a full minute. The ".0" is always there, though no tenths are ever
    // shown. Days are the largest unit and take a thousands separator.
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0.0 s"},
      {0.3, "0.0 s"},
      {59.4, "59.0 s"},
      {59.9996, "1 min 0.0 s"},  // whole milliseconds first, as the platform's durations do
      {3600, "1 hr 0.0 s"},
      {3725.4, "1 hr 2 min 5.0 s"},
      {86400 + 3600 + 61, "1 d 1 hr 1 min 1.0 s"},
      {86400.0 * 1500 + 7, "1,500 d 7.0 s"},
  };
  for (const auto& c : cases) EXPECT_EQ(Statistics::GetTimeString(c.seconds), c.text) << c.seconds;
}

TEST_F(StatisticsTest, DistanceTextFollowsTheCulture) {
  EXPECT_EQ(Statistics::GetDistanceString(0), "0.0 mi. (0.0 km)");
  // Unlike times, distances keep a real decimal and round it: 16.09344 km shows as 16.1.
  EXPECT_EQ(Statistics::GetDistanceString(10 * Statistics::METRES_PER_MILE), "10.0 mi. (16.1 km)");
  EXPECT_EQ(Statistics::GetDistanceString(1000 * Statistics::METRES_PER_MILE), "1,000.0 mi. (1,609.3 km)");
  // German swaps the two separators, while the unit names stay as they are. TearDown puts the
  // culture back, even if a check here fails.
  NumberFormat::SetCulture(*NumberCulture::ByName("de-DE"));
  EXPECT_EQ(Statistics::GetDistanceString(1000 * Statistics::METRES_PER_MILE), "1.000,0 mi. (1.609,3 km)");
  // Exactly 1500 days leaves out hours and minutes, but the zero seconds remain and take the
  // decimal comma.
  EXPECT_EQ(Statistics::GetTimeString(86400.0 * 1500), "1.500 d 0,0 s");
}

}  // namespace
}  // namespace ovalon
