/*
 * Feeds the standings band from the game: rivals are read from the target scores of the current
 * run mode at each call, and titles are passed on to the band, or dropped while none is set.
 */
#include "game/scenes/TickerFeeds.h"

#include "game/core/RunState.h"
#include "game/scoring/TargetScores.h"

namespace ovalon {

int TargetScoreStandings::RivalCount() const {
  const TargetScores* scores = TargetScores::instance;
  return scores ? static_cast<int>(scores->ScoresOf(RunState::mode()).size()) : 0;
}

// Needs an index from 0 up to, but not including, RivalCount() for the same mode.
TickerRival TargetScoreStandings::Rival(int index) const {
  const TargetScore& target = TargetScores::instance->ScoresOf(RunState::mode())[static_cast<size_t>(index)];
  TickerRival rival;
  rival.name = target.name;
  rival.score = target.score;
  rival.number = target.number;
  rival.numberText = target.numberText;
  rival.numberColor = target.numberColor;
  rival.backgroundColor = target.backgroundColor;
  return rival;
}

void BandTitle::SetTitle(std::string_view text, Color color) {
  if (band) band->SetTitle(text, color);
}

void BandTitle::SetTitleByGameMode(Color color) {
  if (band) band->SetTitleByGameMode(color);
}

}  // namespace ovalon
