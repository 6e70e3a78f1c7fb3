/*
 * Turns stored upgrade levels into the numbers the run uses, and cash into the next level. The
 * catalogue is built once and stays constant; what changes is one integer per upgrade in GameData,
 * under a key made from the powerup and upgrade names. The named readers at the end go through
 * GetValue, which finds the entry, reads its level and indexes the value table. Purchase follows
 * the same path into the price table. Renaming a catalogue entry changes its key, so a level saved
 * before would no longer be found.
 */
#include "game/progression/PowerupUpgrades.h"

#include <algorithm>

#include "engine/math/Mathf.h"
#include "game/data/GameData.h"

namespace ovalon {

namespace {

// Catalogue positions of the values the run reads.
enum Row { kHealth, kRepair, kMagnet, kMultiplier, kTurbo, kFreeze, kMetal, kBoom, kShrink };

// Ten prices and eleven values, rising evenly from min to three times min: 0.5 gives 0.5 at level
// 0 and 1.5 at level 10.
PowerupUpgrades::Upgrade DefaultUpgrade(std::string name, float min) {
  return {std::move(name), PowerupUpgrades::GetValues(min, 3.0f),
          std::vector<int>(PowerupUpgrades::DEFAULT_PRICES.begin(), PowerupUpgrades::DEFAULT_PRICES.end())};
}

// The push order must match Row, because the readers find their powerup by position.
std::vector<PowerupUpgrades::Powerup> BuildCatalogue() {
  using P = PowerupUpgrades::Powerup;
  std::vector<P> c;
  c.push_back(P{"Health", {DefaultUpgrade("Total Health", 0.5f)}});
  c.push_back(P{"Repair", {DefaultUpgrade("Health Recovered", 0.1f)}});
  c.push_back(P{"Magnet", {DefaultUpgrade("Duration", 10.0f)}});
  c.push_back(P{"Multiplier",
                {DefaultUpgrade("Duration", 15.0f), PowerupUpgrades::Upgrade{"Max Multiplier", {2, 4, 8}, {5000, 25000}}}});
  c.push_back(P{"Turbo", {DefaultUpgrade("Duration", 5.0f)}});
  c.push_back(P{"Freeze", {DefaultUpgrade("Duration", 10.0f)}});
  c.push_back(P{"Metal", {DefaultUpgrade("Duration", 10.0f)}});
  c.push_back(P{"Boom", {DefaultUpgrade("Strength", 1.0f)}});
  c.push_back(P{"Shrink", {DefaultUpgrade("Strength", 1.0f)}});
  return c;
}

}  // namespace

const std::vector<PowerupUpgrades::Powerup>& PowerupUpgrades::POWERUPS() {
  static const std::vector<Powerup> catalogue = BuildCatalogue();
  return catalogue;
}

std::vector<float> PowerupUpgrades::GetValues(float min, float multiplier) {
  std::vector<float> values(DEFAULT_PRICES.size() + 1);
  const float top = static_cast<float>(DEFAULT_PRICES.size());
  // For min 10 and multiplier 3, level 5 gives 10 * lerp(1, 3, 0.5) = 20.
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = min * Mathf::Lerp(1.0f, multiplier, static_cast<float>(i) / top);
  return values;
}

std::string PowerupUpgrades::GetSaveName(std::string_view powerup, std::string_view upgrade) {
  std::string key;
  key.reserve(PREFIX.size() + powerup.size() + upgrade.size() + 2 * DELIMITER.size());
  key.append(PREFIX).append(DELIMITER).append(powerup).append(DELIMITER).append(upgrade);
  return key;
}

std::string PowerupUpgrades::GetSaveName(const Powerup& powerup, const Upgrade& upgrade) {
  return GetSaveName(powerup.name, upgrade.name);
}

int PowerupUpgrades::GetLevel(const Powerup& powerup, const Upgrade& upgrade) {
  return GameData::GetInt(GetSaveName(powerup, upgrade), 0);
}

float PowerupUpgrades::GetValue(int powerupIndex, int upgradeIndex) {
  // An index outside the catalogue throws here; a negative one becomes a huge size_t and throws
  // too.
  const Powerup& powerup = POWERUPS().at(static_cast<size_t>(powerupIndex));
  const Upgrade& upgrade = powerup.upgrades.at(static_cast<size_t>(upgradeIndex));
  // A level written by an older or damaged save never reads past the table.
  int level = std::clamp(GetLevel(powerup, upgrade), 0, static_cast<int>(upgrade.values.size()) - 1);
  return upgrade.values[static_cast<size_t>(level)];
}

bool PowerupUpgrades::Purchase(int powerupIndex, int upgradeIndex) {
  const Powerup& powerup = POWERUPS().at(static_cast<size_t>(powerupIndex));
  const Upgrade& upgrade = powerup.upgrades.at(static_cast<size_t>(upgradeIndex));
  // The level is used unclamped here, so one outside the price table is refused rather than pulled
  // into range.
  int level = GetLevel(powerup, upgrade);
  if (level < 0 || level >= static_cast<int>(upgrade.prices.size())) return false;
  // Payment comes before the level is written, so a refused payment leaves the level as it was.
  if (!GameData::MakePurchase(upgrade.prices[static_cast<size_t>(level)])) return false;
  GameData::SetInt(GetSaveName(powerup, upgrade), level + 1);
  return true;
}

float PowerupUpgrades::totalHealth() { return GetValue(kHealth, 0); }
float PowerupUpgrades::repairStrength() { return GetValue(kRepair, 0); }
float PowerupUpgrades::magnetDuration() { return GetValue(kMagnet, 0); }
float PowerupUpgrades::multiplierDuration() { return GetValue(kMultiplier, 0); }
int PowerupUpgrades::multiplierMax() { return static_cast<int>(GetValue(kMultiplier, 1)); }
float PowerupUpgrades::turboDuration() { return GetValue(kTurbo, 0); }
float PowerupUpgrades::freezeDuration() { return GetValue(kFreeze, 0); }
float PowerupUpgrades::metalDuration() { return GetValue(kMetal, 0); }
// Strength runs from 1 to 3, so dividing by 3 gives 1/3 to 1; a larger multiplier in
// DefaultUpgrade would push the chance above 1.
float PowerupUpgrades::boomChance() { return GetValue(kBoom, 0) / 3.0f; }
float PowerupUpgrades::shrinkChance() { return GetValue(kShrink, 0) / 3.0f; }

}  // namespace ovalon
