/*
 * Checks one save entry against a table of the keys the game reads. CheckSaveEntry walks the table
 * from the top, and the first rule that matches the key settles the answer: wrong type, negative
 * count or accepted. Types are held as bit sets so that one rule can allow several. Row order is
 * therefore part of the logic, and a key without a rule passes.
 */
#include "SaveKeyRules.h"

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
// Each type has its own bit, so a set is built with OR and tested with AND: Of(Int, Double) shares
// a bit with Of(Double) and none with Of(Bool).
constexpr unsigned Of(T a, T b) { return Of(a) | Of(b); }

struct Rule {
  const char* key;
  bool prefix;      // a family: the key starts with it
  unsigned types;   // the types the game reads there
  // Tested on Int values alone; zero is allowed.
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
    {Statistics::LapsCompleted.key(), false, Of(T::Int), false},
    {Statistics::RacesComplete.key(), false, Of(T::Int), false},
    {Statistics::TimeRaced.key(), false, Of(T::Double), false},
    {Statistics::DistanceDriven.key(), false, Of(T::Double), false},
    {Statistics::AirTime.key(), false, Of(T::Double), false},
    {Statistics::OilTime.key(), false, Of(T::Double), false},
    {GameData::MONEY_EARNED_KEY, false, Of(T::Int), false},
    {GameData::MONEY_SPENT_KEY, false, Of(T::Int), false},
    {SaveKeys::StatPrefix, true, Of(T::Int, T::Double), false},
    {SaveKeys::OwnsCarPrefix, true, Of(T::Bool), false},
    {SaveKeys::OwnsFontPrefix, true, Of(T::Bool), false},
    {SaveKeys::OwnsSponsorPrefix, true, Of(T::Bool), false},
    {SaveKeys::PowerupUpgradesPrefix, true, Of(T::Int), true},
    {SaveKeys::LeaderboardReportedPrefix, true, Of(T::Bool), false},
    {SaveKeys::AchievementReportedPrefix, true, Of(T::Bool), false},
    {SaveKeys::ChallengeCompletionPrefix, true, Of(T::Bool), false},
};

bool Matches(const Rule& rule, std::string_view key) {
  // A family needs at least one character after its prefix, so the bare prefix matches no family
  // rule. Exact keys must be equal in full, including case.
  return rule.prefix ? key.size() > std::string_view(rule.key).size() && key.starts_with(rule.key) : key == rule.key;
}

std::string TypeList(unsigned types) {
  std::string out;
  // This fixed order, not the order in the rule, sets the order of the names in the message.
  for (T t : {T::Int, T::Bool, T::Float, T::Double, T::String}) {
    if (!(types & Of(t))) continue;
    if (!out.empty()) out += " or ";
    out += SaveValueTypeName(t);
  }
  return out;
}

}  // namespace

std::string CheckSaveEntry(const std::string& key, const SaveValue& value) {
  for (const Rule& rule : kRules) {
    if (!Matches(rule, key)) continue;
    const T type = TypeOf(value);
    if (!(rule.types & Of(type)))
      return "key \"" + key + "\": the game keeps " + TypeList(rule.types) + " here, not " + SaveValueTypeName(type);
    // The type test must come before std::get, which throws when the variant holds another type.
    // Under the Cash key -1 is refused and 0 passes.
    if (rule.notNegative && type == T::Int && std::get<int32_t>(value) < 0)
      return "key \"" + key + "\": cannot be negative (" + std::to_string(std::get<int32_t>(value)) + ")";
    // Stops at the first match, so a later family does not get to judge a key that has its own
    // row.
    return "";
  }
  return "";
}

}  // namespace ovalon
