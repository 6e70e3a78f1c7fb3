/*
 * Checks one save entry against a table of the keys the game knows. CheckSaveEntry walks the table
 * from the top, and the first row that matches the key decides alone, so the order of the rows is
 * part of the rules. That row's type set is tested first, and the sign of a count only after it
 * and only for writing. The answer is a message for the user of the check, or an empty string when
 * the entry is accepted.
 */
#include "game/data/SaveKeyRules.h"

#include <initializer_list>
#include <string_view>

#include "game/data/GameData.h"
#include "game/data/SaveKeys.h"
#include "game/data/Statistics.h"

namespace ovalon {

namespace {

using T = SaveValueType;

// A set of types.
constexpr unsigned Of(T t) { return 1u << static_cast<unsigned>(t); }
// Each type has its own bit, so a set is the bits or-ed together and membership is a single and.
constexpr unsigned Of(T a, T b) { return Of(a) | Of(b); }

// The key is held as a pointer, not a copy, so its text must live as long as the table.
struct Rule {
  const char* key;
  bool prefix;      // a family: the key starts with it
  unsigned types;   // the types the game reads there
  // Acted on only for int values and only when writing.
  bool notNegative; // a count or an amount
};

// Exact keys before families, so that a statistic with its own type wins over "Stat.".
const Rule kRules[] = {
    {SaveKeys::Cash, false, Of(T::Int), true},
    {SaveKeys::HighScoreOvalon, false, Of(T::Int), true},
    {SaveKeys::HighScoreDustara, false, Of(T::Int), true},
    {SaveKeys::HighScoreMirrex, false, Of(T::Int), true},
    {SaveKeys::CloudAutosave, false, Of(T::Bool), false},
    {SaveKeys::CrateRand, false, Of(T::Int), false},
    {SaveKeys::QualityLevel, false, Of(T::Int), false},
    {SaveKeys::GameplayVolume, false, Of(T::Float), false},
    {SaveKeys::MusicVolume, false, Of(T::Float), false},
    {SaveKeys::Fullscreen, false, Of(T::Bool), false},
    {SaveKeys::SpeedUnits, false, Of(T::Int), false},
    {SaveKeys::SelectedCar, false, Of(T::String), false},
    {SaveKeys::RookieCrates, false, Of(T::Int), true},
    {SaveKeys::ContenderCrates, false, Of(T::Int), true},
    {SaveKeys::ProCrates, false, Of(T::Int), true},
    {SaveKeys::ChampionCrates, false, Of(T::Int), true},
    {SaveKeys::LegendCrates, false, Of(T::Int), true},
    {SaveKeys::LastDailyReward, false, Of(T::String), false},
    {SaveKeys::LastRateTime, false, Of(T::String), false},
    {SaveKeys::DailyRewardStreak, false, Of(T::Int), true},
    {SaveKeys::RewardReadyNotification, false, Of(T::Int), false},
    {SaveKeys::RewardExpiringNotification, false, Of(T::Int), false},
    {SaveKeys::LastOpenedVersion, false, Of(T::Int), false},
#define OVALON_STAT(name, type) {Statistics::name.key(), false, Of(T::type), false},
    OVALON_STAT(LapsCompleted, Int) OVALON_STAT(RacesComplete, Int) OVALON_STAT(Overtakes, Int)
    OVALON_STAT(PitStops, Int) OVALON_STAT(TimeRaced, Double) OVALON_STAT(DistanceDriven, Double)
    OVALON_STAT(AirTime, Double) OVALON_STAT(OilTime, Double) OVALON_STAT(CratesCollected, Int)
    OVALON_STAT(CarsWrecked, Int) OVALON_STAT(ShrunkCarsWrecked, Int) OVALON_STAT(MetalCarsWrecked, Int)
    OVALON_STAT(CarsFrozen, Int) OVALON_STAT(CarsExploded, Int) OVALON_STAT(PowerupsUsed, Int)
    OVALON_STAT(RepairsUsed, Int) OVALON_STAT(MetalUsed, Int) OVALON_STAT(BoomsUsed, Int)
    OVALON_STAT(ShrinkUsed, Int) OVALON_STAT(MultipliersUsed, Int) OVALON_STAT(FreezesUsed, Int)
    OVALON_STAT(MagnetsUsed, Int) OVALON_STAT(TurbosUsed, Int) OVALON_STAT(RandomUsed, Int)
    OVALON_STAT(CoinsCollected, Int) OVALON_STAT(MoneyEarned, Int) OVALON_STAT(MoneySpent, Int)
    OVALON_STAT(MoneyEarnedFromSponsors, Int)
#undef OVALON_STAT
    {SaveKeys::StatPrefix, true, Of(T::Int, T::Double), false},
    {SaveKeys::OwnsCarPrefix, true, Of(T::Bool), false},
    {SaveKeys::OwnsFontPrefix, true, Of(T::Bool), false},
    {SaveKeys::OwnsSponsorPrefix, true, Of(T::Bool), false},
    {SaveKeys::PowerupUpgradesPrefix, true, Of(T::Int), true},
    {SaveKeys::LeaderboardReportedPrefix, true, Of(T::Bool), false},
    {SaveKeys::AchievementReportedPrefix, true, Of(T::Bool), false},
    {SaveKeys::ChallengeCompletionPrefix, true, Of(T::Bool), false},
};

// A family needs at least one character after its prefix: "Stat.x" matches the "Stat." row, while
// "Stat." alone does not and counts as unknown.
bool Matches(const Rule& rule, std::string_view key) {
  return rule.prefix ? key.size() > std::string_view(rule.key).size() && key.starts_with(rule.key) : key == rule.key;
}

// Names the set's types in the fixed order of the loop, joined by " or ". A type missing from that
// loop would also be missing from the message.
std::string TypeList(unsigned types) {
  std::string out;
  for (T t : {T::Int, T::Bool, T::Float, T::Double, T::String}) {
    if (!(types & Of(t))) continue;
    if (!out.empty()) out += " or ";
    out += SaveValueTypeName(t);
  }
  return out;
}

}  // namespace

std::string CheckSaveEntry(const std::string& key, const SaveValue& value, bool forWriting) {
  for (const Rule& rule : kRules) {
    if (!Matches(rule, key)) continue;
    const T type = TypeOf(value);
    // Comes before the sign test, so a wrong type is reported whether or not the entry is being
    // written.
    if (!(rule.types & Of(type)))
      return "key \"" + key + "\": the game keeps " + TypeList(rule.types) + " here, not " + SaveValueTypeName(type);
    // The type test must stand before std::get, which throws when the value holds another type.
    // With "Cash" at -5, writing gives the message ending in "(-5)", while reading goes on and
    // accepts it; 0 passes both ways.
    if (forWriting && rule.notNegative && type == T::Int && std::get<int32_t>(value) < 0)
      return "key \"" + key + "\": cannot be negative (" + std::to_string(std::get<int32_t>(value)) + ")";
    return "";
  }
  // Reached when no row matched, so a new key goes unchecked until it has a row.
  return "";
}

}  // namespace ovalon
