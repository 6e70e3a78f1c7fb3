/*
 * Formats the run's numbers into one text and hands it to the label when they change. Update takes
 * the numbers from the score manager, or zeros without one, compares them with the cached set and
 * passes them to Summary, which CurrentSummary shares.
 */
#include "game/scenes/DisplayScore.h"

#include "engine/ui/Text.h"
#include "game/scoring/CounterText.h"
#include "game/scoring/ScoreManager.h"
#include "game/sponsors/Sponsors.h"

namespace ovalon {

std::string DisplayScore::Summary(const std::string& prefix, const std::string& suffix, bool showCoins, int score,
                                  int coins, int sponsorEarnings) {
  std::string text = prefix;
  CounterText::AppendGrouped(text, score);
  if (showCoins) {
    text += "\r\n\r\n   ";
    CounterText::AppendGrouped(text, coins);
    text += "\r\n   ";
    CounterText::AppendGrouped(text, sponsorEarnings);
    text += "\r\n   ";
    // Widened before the addition, so two large int amounts can't overflow the sum.
    CounterText::AppendGrouped(text, static_cast<int64_t>(coins) + sponsorEarnings);
  }
  text += suffix;
  return text;
}

std::string DisplayScore::CurrentSummary() const {
  const ScoreManager* score = ScoreManager::instance;
  return Summary(prefix, suffix, showCoins, score ? score->ScoreInt() : 0, score ? score->coins : 0,
                 Sponsors::earnings());
}

void DisplayScore::Update() {
  if (!scoreDisplay) return;
  const ScoreManager* manager = ScoreManager::instance;
  const int score = manager ? manager->ScoreInt() : 0;
  const int coins = manager ? manager->coins : 0;
  const int sponsor = Sponsors::earnings();
  // m_shown forces the first write whatever the numbers are. Only the numbers are compared, not
  // prefix, suffix or showCoins.
  if (m_shown && score == m_score && coins == m_coins && sponsor == m_sponsor) return;
  m_shown = true;
  m_score = score;
  m_coins = coins;
  m_sponsor = sponsor;
  scoreDisplay->text = Summary(prefix, suffix, showCoins, score, coins, sponsor);
}

}  // namespace ovalon
