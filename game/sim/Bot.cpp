/*
 * Builds bots from their command-line names and holds the decisions of the lane and random bots.
 * LaneBot shifts its target lane when a racer blocks it, while RandomBot draws press and release
 * spells from its own generator. Both go by game time and the view alone, so the same seed and the
 * same views give the same presses.
 */
#include "game/sim/Bot.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ovalon {

const char* Bot::Help() {
  return "idle (never touches), hold (always holds), lane:W (holds while the car is outside width fraction W, "
         "0..1), random (random spells, seeded), expert (reads the track ahead: round racers and oil, through pickups)";
}

// Each failure returns null, and `error` may be null when the message is not wanted. Only the
// random bot uses the seed.
std::unique_ptr<Bot> Bot::Create(std::string_view botName, uint64_t seed, std::string* error) {
  auto fail = [&](std::string message) -> std::unique_ptr<Bot> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  if (botName == "idle") return std::make_unique<IdleBot>();
  if (botName == "hold") return std::make_unique<HoldBot>();
  if (botName == "random") return std::make_unique<RandomBot>(seed);
  if (botName == "expert") return std::make_unique<ExpertBot>();
  if (botName.substr(0, 5) == "lane:") {
    std::string_view number = botName.substr(5);
    float w = 0;
    // The whole text must be consumed, so "0.5x" fails. from_chars also accepts "nan" and "inf",
    // hence the finite test.
    auto r = std::from_chars(number.data(), number.data() + number.size(), w);
    if (number.empty() || r.ec != std::errc() || r.ptr != number.data() + number.size() || !std::isfinite(w) ||
        w < 0.0f || w > 1.0f)
      return fail("lane:W needs a width fraction W from 0 to 1, got \"" + std::string(number) + "\"");
    return std::make_unique<LaneBot>(w);
  }
  return fail("unknown bot \"" + std::string(botName) + "\"; bots: " + Help());
}

std::string LaneBot::name() const {
  char buf[32];
  // Writes the shortest text that reads back as the same float, so passing the name to Create
  // gives an equal lane; "lane:0.50" becomes "lane:0.5".
  auto r = std::to_chars(buf, buf + sizeof buf, m_width);
  return "lane:" + std::string(buf, r.ptr);
}

float LaneBot::AimedWidth(const BotView& view) const {
  if (!view.racerAhead || std::fabs(view.racerWidth - m_width) >= kInTheWay) return m_width;
  // Round it on the side with more room, staying off the edges.
  const float inside = view.racerWidth - kPassBy, outside = view.racerWidth + kPassBy;
  // For lane 0.5, a racer at 0.6 gives 0.6 - 0.32 = 0.28, and one at 0.3 gives 0.3 + 0.32 = 0.62.
  const float aim = view.racerWidth > 0.5f ? inside : outside;
  return std::clamp(aim, 0.08f, 0.92f);
}

RandomBot::RandomBot(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

double RandomBot::Uniform() {
  // splitmix64
  uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The shift leaves 53 bits, as many as a double holds exactly, so the largest result is still
  // below 1.
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

bool RandomBot::Press(const BotView& view) {
  // m_until starts at -1, so the first frame draws a spell. Each spell takes two draws in this
  // order, and changing that changes every later spell. A second draw of 0.5 lasts 0.05 + 0.575 =
  // 0.625 s; neighbouring spells may draw the same state and join into a longer one.
  if (view.time >= m_until) {
    m_pressed = Uniform() < 0.5;
    m_until = view.time + 0.05 + 1.15 * Uniform();
  }
  return m_pressed;
}

}  // namespace ovalon
