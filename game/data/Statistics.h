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
  explicit IntStatistic(const char* key) : m_key(key) {}
  const char* key() const { return m_key.c_str(); }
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
  // The store's key, made once with the statistic: counting during a run (every coin, every physics step)
  // then allocates nothing.
  std::string m_key;
};

// A statistic of seconds or metres.
class DoubleStatistic {
 public:
  explicit DoubleStatistic(const char* key) : m_key(key) {}
  const char* key() const { return m_key.c_str(); }
  double get() const;
  void set(double value) const;
  void add(double amount) const;  // set(get() + amount), with one look-up
  operator double() const { return get(); }
  const DoubleStatistic& operator=(double value) const {
    set(value);
    return *this;
  }
  const DoubleStatistic& operator+=(double amount) const {
    add(amount);
    return *this;
  }
  const DoubleStatistic& operator-=(double amount) const {
    set(get() - amount);
    return *this;
  }

 private:
  std::string m_key;  // as IntStatistic's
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
  static inline const IntStatistic LapsCompleted{"Stat.LapsComplete"};
  static inline const IntStatistic RacesComplete{"Stat.RacesComplete"};
  static inline const IntStatistic Overtakes{"Stat.Overtakes"};
  static inline const IntStatistic PitStops{"Stat.PitStops"};
  static inline const DoubleStatistic TimeRaced{"Stat.TimeRaced"};
  static inline const DoubleStatistic DistanceDriven{"Stat.DistanceDriven"};
  static inline const DoubleStatistic AirTime{"Stat.AirTime"};
  static inline const DoubleStatistic OilTime{"Stat.OilTime"};
  static inline const IntStatistic CratesCollected{"Stat.CratesCollected"};
  static inline const IntStatistic CarsWrecked{"Stat.CarsWrecked"};
  static inline const IntStatistic ShrunkCarsWrecked{"Stat.ShrunkCarsWrecked"};
  static inline const IntStatistic MetalCarsWrecked{"Stat.MetalCarsWrecked"};
  static inline const IntStatistic CarsFrozen{"Stat.CarsFrozen"};
  static inline const IntStatistic CarsExploded{"Stat.CarsExploded"};
  static inline const IntStatistic PowerupsUsed{"Stat.PowerupsUsed"};
  static inline const IntStatistic RepairsUsed{"Stat.Powerup.RepairsUsed"};
  static inline const IntStatistic MetalUsed{"Stat.Powerup.MetalUsed"};
  static inline const IntStatistic BoomsUsed{"Stat.Powerup.BoomsUsed"};
  static inline const IntStatistic ShrinkUsed{"Stat.Powerup.ShrinkUsed"};
  static inline const IntStatistic MultipliersUsed{"Stat.Powerup.MultipliersUsed"};
  static inline const IntStatistic FreezesUsed{"Stat.Powerup.FreezesUsed"};
  static inline const IntStatistic MagnetsUsed{"Stat.Powerup.MagnetsUsed"};
  static inline const IntStatistic TurbosUsed{"Stat.Powerup.TurbosUsed"};
  static inline const IntStatistic RandomUsed{"Stat.Powerup.RandomUsed"};
  static inline const IntStatistic CoinsCollected{"Stat.CoinsCollected"};
  static inline const IntStatistic MoneyEarned{"Stat.MoneyEarned"};
  static inline const IntStatistic MoneySpent{"Stat.MoneySpent"};
  static inline const IntStatistic MoneyEarnedFromSponsors{"Stat.MoneyEarnedFromSponsors"};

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
