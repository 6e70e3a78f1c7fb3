#pragma once
// The run summary on the run-ended screen: prefix, the run's score, optionally the coins, the sponsor's
// earnings and their sum on lines of their own, then suffix. Rewritten every frame only when a number
// changed.
#include <string>

#include "engine/core/Behaviour.h"

namespace ovalon {

class Text;

class DisplayScore : public Behaviour {
 public:
  Text* scoreDisplay = nullptr;
  std::string prefix;
  std::string suffix;
  bool showCoins = false;

  // The summary for these numbers.
  static std::string Summary(const std::string& prefix, const std::string& suffix, bool showCoins, int score,
                             int coins, int sponsorEarnings);
  // The summary of the current run.
  std::string CurrentSummary() const;

  void Update() override;

 private:
  int m_score = -1, m_coins = -1, m_sponsor = -1;
  bool m_shown = false;
};

}  // namespace ovalon
