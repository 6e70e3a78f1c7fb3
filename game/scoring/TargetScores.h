#pragma once
// The target scores shown in the menus: one list per game mode, best first, each entry a score with the
// name and race number of the driver who holds it. The lists come from the "target_scores" asset.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "game/core/GameMode.h"
#include "game/core/Singleton.h"

namespace ovalon {

struct Sprite;

struct TargetScore {
  int score = 0;
  std::string name;
  // The race number as painted, and its image once the race-number renderer has drawn it (may be null).
  std::string numberText;
  std::shared_ptr<Sprite> number;
  Color numberColor = Color::white();
  Color backgroundColor = Color::black();
};

class TargetScores : public Singleton<TargetScores> {
 public:
  std::vector<TargetScore> OvalonScores;
  std::vector<TargetScore> DustaraScores;
  std::vector<TargetScore> MirrexScores;

  // Fills the lists from an asset ("target_scores" by default) and sorts each best first. A missing or
  // damaged asset throws AssetError naming the file and the key, and leaves the lists as they were.
  bool Load(std::string_view assetName = "target_scores");
  // Loads the asset when the scene gave no lists.
  void Initialize() override;

  // A copy of the current mode's list.
  std::vector<TargetScore> GetCurrentScores() const;
  const std::vector<TargetScore>& ScoresOf(GameMode gameMode) const;
  // The Ovalon list's length.
  int count() const { return static_cast<int>(OvalonScores.size()); }
  // Each mode's best target (0 for an empty list).
  int maxOvalonScore() const;
  int maxDustaraScore() const;
  int maxMirrexScore() const;
};

}  // namespace ovalon
