#pragma once
// What the standings band hears from the game: the current mode's target scores as its rivals, and the run
// screens' titles (GameplayCanvas) on its title line.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "game/menus/ScrollingTicker.h"
#include "game/scoring/GameplayCanvas.h"

namespace ovalon {

// The rivals of the selected mode, best first, from TargetScores (none before it exists).
class TargetScoreStandings : public TickerStandings {
 public:
  int RivalCount() const override;
  TickerRival Rival(int index) const override;
};

// Put it next to the band and give its address to GameplayCanvas::ticker.
class BandTitle : public Behaviour, public TickerTitle {
 public:
  ScrollingTicker* band = nullptr;
  void SetTitle(std::string_view text, Color color) override;
  void SetTitleByGameMode(Color color) override;
};

}  // namespace ovalon
