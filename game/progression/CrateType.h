#pragma once
// The five kinds of crate, best last, with the save key that holds how many unopened crates of each kind the
// player has.
#include <array>
#include <cstdint>
#include <string_view>

namespace ovalon {

enum class CrateType : int32_t { Rookie = 0, Contender = 1, Pro = 2, Champion = 3, Legend = 4 };

inline constexpr int kCrateTypeCount = 5;
inline constexpr std::array<CrateType, kCrateTypeCount> kCrateTypes{CrateType::Rookie, CrateType::Contender,
                                                                    CrateType::Pro, CrateType::Champion,
                                                                    CrateType::Legend};

// "RookieCrates", "ContenderCrates", "ProCrates", "ChampionCrates", "LegendCrates".
constexpr const char* CrateKey(CrateType type) {
  switch (type) {
    case CrateType::Rookie: return "RookieCrates";
    case CrateType::Contender: return "ContenderCrates";
    case CrateType::Pro: return "ProCrates";
    case CrateType::Champion: return "ChampionCrates";
    case CrateType::Legend: return "LegendCrates";
  }
  return "RookieCrates";
}

// "Rookie Crate" ... "Legend Crate".
constexpr std::string_view CrateName(CrateType type) {
  switch (type) {
    case CrateType::Rookie: return "Rookie Crate";
    case CrateType::Contender: return "Contender Crate";
    case CrateType::Pro: return "Pro Crate";
    case CrateType::Champion: return "Champion Crate";
    case CrateType::Legend: return "Legend Crate";
  }
  return "Rookie Crate";
}

constexpr int CrateIndex(CrateType type) { return static_cast<int>(type); }

}  // namespace ovalon
