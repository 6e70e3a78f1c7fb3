#include <algorithm>
#include <cmath>

#include "game/sim/Bot.h"

namespace ovalon {

namespace {

using Kind = BotView::Kind;

// Lanes it considers, and how close across the track (width fraction) counts as hitting or taking a thing.
constexpr float kFirstLane = 0.1f, kLastLane = 0.9f, kLaneStep = 0.05f;
constexpr float kCarClearance = 0.17f;  // a racer's lane this near: the cars touch
constexpr float kOilClearance = 0.12f;
constexpr float kPickupReach = 0.07f;
// Things further off in time matter less: their weight halves every this many seconds.
constexpr float kHalfLife = 1.2f;
constexpr float kHorizon = 6.0f;  // seconds ahead it plans for

struct Weights {
  float racer = 100, oil = 40, coin = 3, box = 8, crate = 12;
  float wall = 60, middle = 3, change = 6;
};

float Soon(float t) { return std::exp2(-t / kHalfLife); }

}  // namespace

float ExpertBot::PlanWidth(const BotView& view) const {
  const Weights w;
  float bestLane = m_aim, bestCost = 1e30f;
  for (float lane = kFirstLane; lane <= kLastLane + 1e-4f; lane += kLaneStep) {
    float cost = 0;
    // Off the walls, a little towards the middle, and only a reason changes the plan.
    cost += w.wall * (std::max(0.0f, 0.2f - lane) + std::max(0.0f, lane - 0.8f));
    cost += w.middle * std::fabs(lane - 0.5f) + w.change * std::fabs(lane - m_aim);
    for (int i = 0; i < view.thingCount; ++i) {
      const BotView::Thing& thing = view.things[i];
      // When the car reaches it (alongside now if it is that near), and where the car can be by then.
      const bool alongside = thing.distance < 6.0f;
      if (!alongside && thing.closing <= 0.5f) continue;  // pulling away
      const float t = alongside ? 0.0f : thing.distance / thing.closing;
      if (t > kHorizon) continue;
      const float reach = kAcross * t;
      const float there = view.width + std::clamp(lane - view.width, -reach, reach);
      const float gap = std::fabs(there - thing.width);
      switch (thing.kind) {
        case Kind::Racer:
          if (gap < kCarClearance) cost += w.racer * Soon(t) * (1.0f - gap / kCarClearance + 0.2f);
          break;
        case Kind::Oil:
          if (gap < kOilClearance) cost += w.oil * Soon(t);
          break;
        case Kind::Coin:
        case Kind::Box:
        case Kind::Crate:
          if (gap < kPickupReach) {
            const float gain = thing.kind == Kind::Coin ? w.coin : thing.kind == Kind::Box ? w.box : w.crate;
            cost -= gain * Soon(t);
          }
          break;
      }
    }
    if (cost < bestCost) {
      bestCost = cost;
      bestLane = lane;
    }
  }
  return bestLane;
}

bool ExpertBot::Press(const BotView& view) {
  if (!view.carActive) return false;
  m_aim = PlanWidth(view);
  // How fast the car moves across the track now, from the last two frames (smoothed).
  const double dt = view.time - m_lastTime;
  if (m_lastTime >= 0 && dt > 1e-6 && dt < 0.2) {
    const float rate = static_cast<float>((view.width - m_lastWidth) / dt);
    const float before = m_rate;
    m_rate += (rate - m_rate) * kRateSmoothing;
    m_rateChange += (static_cast<float>((m_rate - before) / dt) - m_rateChange) * kRateSmoothing;
  }
  m_lastTime = view.time;
  m_lastWidth = view.width;
  // Across at the rate that closes on the aim (no faster than the finger can): held while the car moves
  // out faster than that.
  const float wanted = std::clamp((m_aim - view.width) * kCloseRate, -kAcross, kAcross);
  // The car answers the finger late: judge the across speed it is about to have.
  return m_rate + m_rateChange * kLead > wanted;
}

}  // namespace ovalon
