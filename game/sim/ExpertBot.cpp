#include <algorithm>
#include <cmath>

#include "game/sim/Bot.h"

namespace ovalon {

namespace {

using Kind = BotView::Kind;

// Lanes it considers, and how close across the track (width fraction) counts as hitting or taking a thing.
constexpr float kFirstLane = 0.05f, kLastLane = 0.95f, kLaneStep = 0.05f;
constexpr float kCarClearance = 0.17f;  // a racer's lane this near: the cars touch
constexpr float kNearMiss = 0.06f;      // and this much further: a near miss
constexpr float kOilClearance = 0.12f;
constexpr float kPickupReach = 0.07f;
// Two cars this near along the track (metres, centre to centre) overlap: side by side, or nose to tail.
constexpr float kCarLength = 6.0f;
// Things further off in time matter less: their weight halves every this many seconds.
constexpr float kHalfLife = 1.2f;
constexpr float kHorizon = 6.0f;  // seconds ahead it plans for
constexpr float kRacerDrift = 1.0f;  // seconds for which a racer's move across the track is followed
constexpr float kTieBreak = 0.25f;   // how much the whole overlap counts beside its worst moment

struct Weights {
  float racer = 100, oil = 40, coin = 3, box = 8, crate = 12, turboOnDirt = 40;
  float wall = 60, middle = 3, change = 6;
};

float Soon(float t) { return std::exp2(-t / kHalfLife); }

// The car's way across the track towards a lane over the next kHorizon seconds, as the finger would drive
// it there: it moves across no faster than kAcross, and it takes time to change how fast it moves across,
// quickly inwards (the finger turns it in) and slowly outwards (letting go, only the bend carries it out).
struct Path {
  static constexpr float kStep = 0.1f;
  static constexpr int kPoints = static_cast<int>(kHorizon / kStep) + 1;
  float at[kPoints];
  Path(const BotView& view, float lane, float rate) {
    float p = view.width, r = rate;
    for (int i = 0; i < kPoints; ++i) {
      at[i] = p;
      const float wanted = std::clamp((lane - p) * ExpertBot::kCloseRate, -ExpertBot::kAcross, ExpertBot::kAcross);
      const float change = (wanted < r ? kInwardsAccel : kOutwardsAccel) * kStep;
      r += std::clamp(wanted - r, -change, change);
      p = std::clamp(p + r * kStep, 0.0f, 1.0f);
    }
  }
  // Where the car is t seconds from now.
  float Width(float t) const {
    const float k = std::clamp(t / kStep, 0.0f, static_cast<float>(kPoints - 1));
    const int i = std::min(static_cast<int>(k), kPoints - 2);
    return at[i] + (at[i + 1] - at[i]) * (k - static_cast<float>(i));
  }
  static constexpr float kInwardsAccel = 2.0f, kOutwardsAccel = 0.6f;  // width fraction per second squared
};

// How much a gap across the track between the car and a racer beside it is worth avoiding: touching
// costs most, a near miss a little.
float Danger(float gap) {
  if (gap < kCarClearance) return 1.2f - gap / kCarClearance;
  if (gap < kCarClearance + kNearMiss) return 0.2f * (1.0f - (gap - kCarClearance) / kNearMiss);
  return 0.0f;
}

// The time span in which a racer and the car overlap along the track, within the horizon; false when they
// do not meet in it.
bool Meeting(const BotView::Thing& racer, float& from, float& to) {
  const float d = racer.distance, v = racer.closing;
  if (std::fabs(v) < 0.5f) {
    // Running at its pace: a danger only while it is already beside the car.
    if (std::fabs(d) >= kCarLength) return false;
    from = 0;
    to = kHorizon;
    return true;
  }
  from = std::max(0.0f, (d - kCarLength) / v);
  to = (d + kCarLength) / v;
  if (v < 0) std::swap(from, to), from = std::max(0.0f, from);
  if (to <= 0 || from > kHorizon) return false;
  to = std::min(to, kHorizon);
  return from <= to;
}

// The cost of meeting a racer on the way to `lane`: how near the two come across the track while they
// overlap along it, judged where the racer is heading.
float RacerCost(const Path& path, const BotView::Thing& racer, float weight) {
  float from = 0, to = 0;
  if (!Meeting(racer, from, to)) return 0;
  // The worst moment counts; how soon the way leads out of it breaks ties (what happens before the finger
  // can change anything is the same on every way: a racer already beside the car).
  float worst = 0, sum = 0;
  constexpr int kSamples = 4;
  for (int i = 0; i < kSamples; ++i) {
    const float t = from + (to - from) * static_cast<float>(i) / (kSamples - 1);
    // Where it is heading, for as long as that can be judged.
    const float its = std::min(1.0f, racer.width + racer.widthRate * std::min(t, kRacerDrift));
    const float danger = Soon(t) * Danger(std::fabs(path.Width(t) - its));
    worst = std::max(worst, danger);
    sum += danger;
  }
  return weight * (worst + kTieBreak * sum / kSamples);
}

}  // namespace

float ExpertBot::PlanWidth(const BotView& view) const {
  const Weights w;
  float bestLane = m_aim, bestCost = 1e30f;
  for (float lane = kFirstLane; lane <= kLastLane + 1e-4f; lane += kLaneStep) {
    const Path path(view, lane, m_rate);
    float cost = 0;
    // Off the walls, a little towards the middle, and only a reason changes the plan.
    cost += w.wall * (std::max(0.0f, 0.2f - lane) + std::max(0.0f, lane - 0.8f));
    cost += w.middle * std::fabs(lane - 0.5f) + w.change * std::fabs(lane - m_aim);
    for (int i = 0; i < view.thingCount; ++i) {
      const BotView::Thing& thing = view.things[i];
      if (thing.kind == Kind::Racer) {
        cost += RacerCost(path, thing, w.racer);
        continue;
      }
      // What stands still on the road: when the car reaches it, and where the car can be by then.
      if (thing.distance < 0 || thing.closing <= 0.5f) continue;
      const float t = thing.distance / thing.closing;
      if (t > kHorizon) continue;
      const float gap = std::fabs(path.Width(t) - thing.width);
      switch (thing.kind) {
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
        case Kind::Turbo:
          // Three times the speed on the dirt: the car slides into the walls and across the track.
          if (gap < kPickupReach) cost += (view.dirt ? w.turboOnDirt : -w.box) * Soon(t);
          break;
        case Kind::Racer: break;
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
  if (view.heading < -kMostInwards) return false;
  // The car answers the finger late: judge the across speed it is about to have.
  return m_rate + m_rateChange * kLead > wanted;
}

}  // namespace ovalon
