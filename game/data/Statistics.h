#pragma once
// The player's lifetime counters, kept in the save store under "Stat." + name. Each is a static property:
// reading goes to the store (absent reads as 0), writing stores the value without saving (the store is saved
// at its usual save points). Callers count by reading, adding and writing: `Statistics::Overtakes += 1;`.
// Also the statistics screen's five display groups, each a heading and rows of label and formatted value.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ovalon {

// a + b, stopping at the int's limits: a counter never wraps.
constexpr int SaturatingAddInt(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

// A whole-number statistic.
class IntStatistic {
 public:
  explicit constexpr IntStatistic(const char* key) : m_key(key) {}
  const char* key() const { return m_key; }
  int get() const;
  void set(int value) const;
  operator int() const { return get(); }
  const IntStatistic& operator=(int value) const {
    set(value);
    return *this;
  }
  const IntStatistic& operator+=(int amount) const {
    set(SaturatingAddInt(get(), amount));
    return *this;
  }
  const IntStatistic& operator-=(int amount) const {
    set(SaturatingAddInt(get(), amount == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -amount));
    return *this;
  }
  const IntStatistic& operator++() const { return *this += 1; }
  const IntStatistic& operator--() const { return *this -= 1; }

 private:
  const char* m_key;
};

// A statistic of seconds or metres.
class DoubleStatistic {
 public:
  explicit constexpr DoubleStatistic(const char* key) : m_key(key) {}
  const char* key() const { return m_key; }
  double get() const;
  void set(double value) const;
  operator double() const { return get(); }
  const DoubleStatistic& operator=(double value) const {
    set(value);
    return *this;
  }
  const DoubleStatistic& operator+=(double amount) const {
    set(get() + amount);
    return *this;
  }
  const DoubleStatistic& operator-=(double amount) const {
    set(get() - amount);
    return *this;
  }

 private:
  const char* m_key;
};

struct StatisticRow {
  std::string label;
  std::function<std::string()> value;  // the current value as the screen shows it
};

struct StatisticGroup {
  std::string heading;
  std::vector<StatisticRow> rows;
};

class Statistics {
 public:
  static constexpr IntStatistic LapsCompleted{"Stat.LapsComplete"};
  static constexpr IntStatistic RacesComplete{"Stat.RacesComplete"};
  static constexpr IntStatistic Overtakes{"Stat.Overtakes"};
  static constexpr IntStatistic PitStops{"Stat.PitStops"};
  static constexpr DoubleStatistic TimeRaced{"Stat.TimeRaced"};
  static constexpr DoubleStatistic DistanceDriven{"Stat.DistanceDriven"};
  static constexpr DoubleStatistic AirTime{"Stat.AirTime"};
  static constexpr DoubleStatistic OilTime{"Stat.OilTime"};
  static constexpr IntStatistic CratesCollected{"Stat.CratesCollected"};
  static constexpr IntStatistic CarsWrecked{"Stat.CarsWrecked"};
  static constexpr IntStatistic ShrunkCarsWrecked{"Stat.ShrunkCarsWrecked"};
  static constexpr IntStatistic MetalCarsWrecked{"Stat.MetalCarsWrecked"};
  static constexpr IntStatistic CarsFrozen{"Stat.CarsFrozen"};
  static constexpr IntStatistic CarsExploded{"Stat.CarsExploded"};
  static constexpr IntStatistic PowerupsUsed{"Stat.PowerupsUsed"};
  static constexpr IntStatistic RepairsUsed{"Stat.Powerup.RepairsUsed"};
  static constexpr IntStatistic MetalUsed{"Stat.Powerup.MetalUsed"};
  static constexpr IntStatistic BoomsUsed{"Stat.Powerup.BoomsUsed"};
  static constexpr IntStatistic ShrinkUsed{"Stat.Powerup.ShrinkUsed"};
  static constexpr IntStatistic MultipliersUsed{"Stat.Powerup.MultipliersUsed"};
  static constexpr IntStatistic FreezesUsed{"Stat.Powerup.FreezesUsed"};
  static constexpr IntStatistic MagnetsUsed{"Stat.Powerup.MagnetsUsed"};
  static constexpr IntStatistic TurbosUsed{"Stat.Powerup.TurbosUsed"};
  static constexpr IntStatistic RandomUsed{"Stat.Powerup.RandomUsed"};
  static constexpr IntStatistic CoinsCollected{"Stat.CoinsCollected"};
  static constexpr IntStatistic MoneyEarned{"Stat.MoneyEarned"};
  static constexpr IntStatistic MoneySpent{"Stat.MoneySpent"};
  static constexpr IntStatistic MoneyEarnedFromSponsors{"Stat.MoneyEarnedFromSponsors"};

  static constexpr double METRES_PER_MILE = 1609.344;

  // A duration as days, hours, minutes and seconds: "1 hr 2 min 5.0 s"; zero parts are left out except the
  // seconds, which always show (as a whole number with one decimal).
  static std::string GetTimeString(double seconds);
  // "10.0 mi. (16.1 km)"
  static std::string GetDistanceString(double metres);

  // The screen's groups: "High Scores", "General", "Wrecks", "Powerups", "Money". Built on first use.
  static const std::vector<StatisticGroup>& DisplayGroups();

  // The overall goal progress in [0, 1] shown as "Goal Progress", given by the goals. Without a source the
  // row reads 0%.
  static void SetGoalProgressSource(std::function<float()> source);
};

}  // namespace ovalon
