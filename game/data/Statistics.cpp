/*
 * Connects the counters to the save store and turns them into text for the statistics screen. The
 * counters hold only their key, so each read and write goes through GameData. The display groups
 * are built once, but their rows are functions that fetch and format the value when called, so a
 * row kept for long still shows the current number.
 */
#include "game/data/Statistics.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "game/data/GameData.h"
#include "game/data/NumberFormat.h"
#include "game/data/UnlockableData.h"

namespace ovalon {

namespace {
// Empty until a source is set. The "Goal Progress" row looks here each time it is read, so the
// source may be set before or after the groups are built.
std::function<float()> g_goalProgress;

std::string Count(int value) { return NumberFormat::N(static_cast<int64_t>(value)); }

// The row refers to the statistic itself, not to a copy of its value. The statistic must therefore
// outlive the row, as the static members of Statistics do.
StatisticRow Row(const char* label, const IntStatistic& stat) {
  return {label, [&stat] { return Count(stat.get()); }};
}
}  // namespace

int IntStatistic::get() const { return GameData::GetInt(m_key, 0); }
void IntStatistic::set(int value) const { GameData::SetInt(m_key, value); }
double DoubleStatistic::get() const { return GameData::GetDouble(m_key, 0.0); }
void DoubleStatistic::set(double value) const { GameData::SetDouble(m_key, value); }
void DoubleStatistic::add(double amount) const { GameData::AddDouble(m_key, amount); }

std::string Statistics::GetTimeString(double seconds) {
  // Whole milliseconds, rounded half away from zero, as the duration type of the game's platform keeps them.
  double ms = std::round(seconds * 1000.0);
  constexpr double kLimit = 9.0e17;  // far beyond any play time; keeps the arithmetic in range
  // This must come before the clamp and the cast: fmin would turn a NaN into the limit, and
  // converting a non-finite double to an integer is undefined.
  if (!std::isfinite(ms)) ms = 0;
  ms = std::fmax(-kLimit, std::fmin(kLimit, ms));
  int64_t total = static_cast<int64_t>(ms);
  // Integer division drops the part of a second. For 3725.4 s the total is 3725400 ms, giving 3725
  // whole seconds: 0 days, 1 hour, 62 % 60 = 2 minutes and 5 seconds, so "1 hr 2 min 5.0 s". Days
  // are not wrapped and take whatever is left above 24 hours.
  int64_t wholeSeconds = total / 1000;
  int64_t days = wholeSeconds / 86400;
  int64_t hours = (wholeSeconds / 3600) % 24;
  int64_t minutes = (wholeSeconds / 60) % 60;
  int64_t secs = wholeSeconds % 60;

  std::string text;
  if (days > 0) text += NumberFormat::N(days) + " d ";
  if (hours > 0) text += NumberFormat::N(hours) + " hr ";
  if (minutes > 0) text += NumberFormat::N(minutes) + " min ";
  text += NumberFormat::N1(static_cast<double>(secs)) + " s";
  return text;
}

std::string Statistics::GetDistanceString(double metres) {
  // For 16093.44 metres the quotients are 10 miles and 16.09344 km, each then formatted on its
  // own.
  return NumberFormat::N1(metres / METRES_PER_MILE) + " mi. (" + NumberFormat::N1(metres / 1000.0) + " km)";
}

// Replaces the earlier source; an empty function brings the row back to 0%.
void Statistics::SetGoalProgressSource(std::function<float()> source) { g_goalProgress = std::move(source); }

const std::vector<StatisticGroup>& Statistics::DisplayGroups() {
  static const std::vector<StatisticGroup> groups = [] {
    std::vector<StatisticGroup> g;
    // High scores are kept by mode in GameData and not as counters here, so these rows ask it
    // directly.
    g.push_back({"High Scores",
                 {
                     {"Ovalon", [] { return Count(GameData::GetHighScore(GameMode::Ovalon)); }},
                     {"Dustara", [] { return Count(GameData::GetHighScore(GameMode::Dustara)); }},
                     {"Mirrex", [] { return Count(GameData::GetHighScore(GameMode::Mirrex)); }},
                 }});
    // The owned counts walk their catalogue again at each read, so a new purchase shows without
    // rebuilding the groups.
    g.push_back(
        {"General",
         {
             Row("Laps Complete", LapsCompleted),
             Row("Races Complete", RacesComplete),
             Row("Overtakes", Overtakes),
             Row("Pit Stops", PitStops),
             {"Time Spent Racing", [] { return GetTimeString(TimeRaced.get()); }},
             {"Distance Driven", [] { return GetDistanceString(DistanceDriven.get()); }},
             {"Air Time", [] { return GetTimeString(AirTime.get()); }},
             {"Time Spent In Oil", [] { return GetTimeString(OilTime.get()); }},
             {"Cars Owned",
              [] { return Count(UnlockableData::Cars::GetOwnedCarCount()) + "/" +
                          std::to_string(UnlockableData::Cars::carCount()); }},
             {"Sponsorship Deals",
              [] { return Count(UnlockableData::Sponsors::GetOwnedSponsorCount()) + "/" +
                          std::to_string(UnlockableData::Sponsors::sponsorCount()); }},
             {"Number Fonts Owned",
              [] { return Count(UnlockableData::Fonts::GetOwnedFontCount()) + "/" +
                          std::to_string(UnlockableData::Fonts::fontCount()); }},
             Row("Crates Collected", CratesCollected),
             {"Goal Progress",
              [] {
                float p = g_goalProgress ? g_goalProgress() : 0.0f;
                // Rounded down so that 100% shows only when the goals are complete: 0.999 gives
                // 99.9 and reads 99%.
                float percent = std::floor(p * 100.0f);
                // As with the times, a non-finite value has to go before the integer cast.
                if (!std::isfinite(percent)) percent = 0;
                return std::to_string(static_cast<int64_t>(percent)) + "%";
              }},
         }});
    g.push_back({"Wrecks",
                 {
                     Row("Cars Wrecked", CarsWrecked),
                     Row("Cars Frozen", CarsFrozen),
                     Row("Shrunken Cars Wrecked", ShrunkCarsWrecked),
                     Row("Cars Wrecked With Metal", MetalCarsWrecked),
                     Row("Cars Exploded", CarsExploded),
                 }});
    g.push_back({"Powerups",
                 {
                     Row("Powerups Used", PowerupsUsed),
                     Row("Repair Powerups Collected", RepairsUsed),
                     Row("Multiplier Powerups Collected", MultipliersUsed),
                     Row("Boom Powerups Collected", BoomsUsed),
                     Row("Magnet Powerups Collected", MagnetsUsed),
                     Row("Shrink Powerups Collected", ShrinkUsed),
                     Row("Turbo Powerups Collected", TurbosUsed),
                     Row("Freeze Powerups Collected", FreezesUsed),
                     Row("Metal Powerups Collected", MetalUsed),
                     Row("Random Powerups Collected", RandomUsed),
                 }});
    g.push_back({"Money",
                 {
                     Row("Money Earned", MoneyEarned),
                     Row("Money Spent", MoneySpent),
                     Row("Coins Collected", CoinsCollected),
                     Row("Sponsor Earnings", MoneyEarnedFromSponsors),
                 }});
    return g;
  }();
  return groups;
}

}  // namespace ovalon
