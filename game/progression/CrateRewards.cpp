#include "game/progression/CrateRewards.h"

#include <array>

#include "game/core/MathExtension.h"
#include "game/data/GameData.h"
#include "game/data/RemoteHandler.h"

namespace ovalon {

namespace {

std::array<CrateRewards::CrateParameters, kCrateTypeCount> s_table;
bool s_built = false;
// Every table entry's track weight, in type order, filled on the first track draw.
std::vector<std::pair<CrateType, int>> s_crateWeights;

}  // namespace

void CrateRewards::BuildTable() {
  struct Row {
    CrateType type;
    int weight;
    int cost;
    int cashWeight;
  };
  // Only Rookie crates are found on the track; every crate gives something not yet owned with weight 2.
  const Row rows[] = {
      {CrateType::Rookie, 1, RemoteHandler::CratePrice, 8},
      {CrateType::Contender, 0, CONTENDER_COST, 6},
      {CrateType::Pro, 0, PRO_COST, 6},
      {CrateType::Champion, 0, CHAMPION_COST, 6},
      {CrateType::Legend, 0, LEGEND_COST, 6},
  };
  for (const Row& row : rows) {
    CrateParameters& p = s_table[CrateIndex(row.type)];
    p.type = row.type;
    p.weight = row.weight;
    p.name = std::string(CrateName(row.type));
    p.cost = row.cost;
    p.key = CrateKey(row.type);
    p.rewards = {{RewardKind::Unlockable, 2}, {RewardKind::Cash, row.cashWeight}};
  }
  s_built = true;
  s_crateWeights.clear();
}

void CrateRewards::Initialize() {
  BuildTable();
  // Every new player owns one Rookie crate.
  if (!GameData::HasKey(CrateKey(CrateType::Rookie))) GameData::SetInt(CrateKey(CrateType::Rookie), 1);
}

const CrateRewards::CrateParameters& CrateRewards::GetCrateParameters(CrateType type) {
  if (!s_built) BuildTable();
  return s_table[CrateIndex(type)];
}

std::pair<CrateType, const CrateRewards::CrateParameters*> CrateRewards::GetRandomCrate() {
  if (!s_built) BuildTable();
  if (s_crateWeights.empty()) {
    s_crateWeights.reserve(kCrateTypeCount);
    for (const CrateParameters& p : s_table) s_crateWeights.emplace_back(p.type, p.weight);
  }
  const CrateType type = MathExtension::WeightedRandom(s_crateWeights);
  return {type, &s_table[CrateIndex(type)]};
}

int CrateRewards::crateCost() { return RemoteHandler::CratePrice; }

}  // namespace ovalon
