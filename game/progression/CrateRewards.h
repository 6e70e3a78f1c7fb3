#pragma once
// The crate table: for each kind of crate its name, price, save key, how likely it is to be found on the
// track, and the weights of its reward kinds. Crates found on the track are drawn from the table's track
// weights (only Rookie crates are found there). Opening crates and granting their rewards belong to the crate
// menu.
#include <string>
#include <utility>
#include <vector>

#include "game/core/Singleton.h"
#include "game/progression/CrateType.h"

namespace ovalon {

class CrateRewards : public Singleton<CrateRewards> {
 public:
  // The kinds of reward a crate may give: something not yet owned, or cash.
  enum class RewardKind { Unlockable, Cash };

  struct CrateParameters {
    CrateType type = CrateType::Rookie;
    // Chance weight of finding this kind on the track.
    int weight = 0;
    std::string name;
    int cost = 0;
    // Save key of the unopened count.
    std::string key;
    // Reward kinds and their chance weights, in draw order.
    std::vector<std::pair<RewardKind, int>> rewards;
  };

  static constexpr int CONTENDER_COST = 15000;
  static constexpr int PRO_COST = 60000;
  static constexpr int CHAMPION_COST = 250000;
  static constexpr int LEGEND_COST = 1000000;

  // Builds the table (the Rookie price is the remote crate price at this moment) and gives a new player
  // their first Rookie crate.
  void Initialize() override;

  // The kind of a crate found on the track and its table entry.
  static std::pair<CrateType, const CrateParameters*> GetRandomCrate();
  static const CrateParameters& GetCrateParameters(CrateType type);
  // The remote crate price.
  static int crateCost();

  // Builds the table again (the Rookie price is read anew); also done on first use.
  static void BuildTable();
};

}  // namespace ovalon
