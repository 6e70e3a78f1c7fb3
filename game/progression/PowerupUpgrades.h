#pragma once
// Powerup upgrades: nine upgrades the player buys with cash between runs (the car's total health and the
// strength or duration of the powerups). Each has a value and a price per level; the level lives in the save
// store under "PowerupUpgrades." + powerup name + "." + upgrade name, and every value is read from the store
// on each call, so a purchase counts from the next read.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ovalon {

class PowerupUpgrades {
 public:
  struct Upgrade {
    std::string name;
    // The value at each level (index = level); one more entry than prices.
    std::vector<float> values;
    // prices[L]: the price of going from level L to L + 1. The top level is prices.size().
    std::vector<int> prices;
  };
  struct Powerup {
    std::string name;
    std::vector<Upgrade> upgrades;
  };

  static constexpr std::string_view PREFIX = "PowerupUpgrades";
  static constexpr std::string_view DELIMITER = ".";
  // 5000 n^2 for n = 1 .. 10.
  static constexpr std::array<int, 10> DEFAULT_PRICES{5000,   20000,  45000,  80000,  125000,
                                                      180000, 245000, 320000, 405000, 500000};

  // The catalogue, in screen order.
  static const std::vector<Powerup>& POWERUPS();
  // 11 values: min * lerp(1, multiplier, i / 10).
  static std::vector<float> GetValues(float min, float multiplier);
  static std::string GetSaveName(const Powerup& powerup, const Upgrade& upgrade);
  static std::string GetSaveName(std::string_view powerup, std::string_view upgrade);

  // The stored level of an upgrade (0 when absent) and its value at that level.
  static int GetLevel(const Powerup& powerup, const Upgrade& upgrade);
  static float GetValue(int powerupIndex, int upgradeIndex);

  // Buys the next level of an upgrade: false (nothing changed) at the top level or without enough cash.
  // The cash is saved at once; the new level goes to disk at the next save point.
  static bool Purchase(int powerupIndex, int upgradeIndex);

  // ---- The values the run reads ----
  static float totalHealth();
  static float repairStrength();
  static float magnetDuration();
  static float multiplierDuration();
  static int multiplierMax();
  static float turboDuration();
  static float freezeDuration();
  static float metalDuration();
  // The chance, 1/3 to 1, that the bomb / the shrink catches a given car.
  static float boomChance();
  static float shrinkChance();
};

}  // namespace ovalon
