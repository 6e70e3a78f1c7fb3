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

// What the plan weighs of one thing, worked out once for every lane: when the car meets it, where it is then
// and how much that moment counts.
struct Judged {
  static constexpr int kSamples = 4;
  int samples = 0;  // 0: it does not matter within the horizon
  float t[kSamples], its[kSamples], soon[kSamples];
};

Judged Judge(const BotView::Thing& thing) {
  Judged j;
  if (thing.kind == Kind::Racer) {
    float from = 0, to = 0;
    if (!Meeting(thing, from, to)) return j;
    j.samples = Judged::kSamples;
    for (int i = 0; i < Judged::kSamples; ++i) {
      j.t[i] = from + (to - from) * static_cast<float>(i) / (Judged::kSamples - 1);
      // Where it is heading, for as long as that can be judged.
      j.its[i] = std::min(1.0f, thing.width + thing.widthRate * std::min(j.t[i], kRacerDrift));
      j.soon[i] = Soon(j.t[i]);
    }
    return j;
  }
  // What stands still on the road: when the car reaches it.
  if (thing.distance < 0 || thing.closing <= 0.5f) return j;
  const float t = thing.distance / thing.closing;
  if (t > kHorizon) return j;
  j.samples = 1;
  j.t[0] = t;
  j.its[0] = thing.width;
  j.soon[0] = Soon(t);
  return j;
}

// The cost of meeting a racer on the way to `lane`: how near the two come across the track while they
// overlap along it, judged where the racer is heading. The worst moment counts; how soon the way leads out
// of it breaks ties (what happens before the finger can change anything is the same on every way: a racer
// already beside the car).
float RacerCost(const Path& path, const Judged& racer, float weight) {
  float worst = 0, sum = 0;
  for (int i = 0; i < racer.samples; ++i) {
    const float danger = racer.soon[i] * Danger(std::fabs(path.Width(racer.t[i]) - racer.its[i]));
    worst = std::max(worst, danger);
    sum += danger;
  }
  return weight * (worst + kTieBreak * sum / Judged::kSamples);
}

}  // namespace

float ExpertBot::PlanWidth(const BotView& view) const {
  const Weights w;
  Judged judged[BotView::kMaxThings];
  for (int i = 0; i < view.thingCount; ++i) judged[i] = Judge(view.things[i]);
  float bestLane = m_aim, bestCost = 1e30f;
  for (float lane = kFirstLane; lane <= kLastLane + 1e-4f; lane += kLaneStep) {
    const Path path(view, lane, m_rate);
    float cost = 0;
    // Off the walls, a little towards the middle, and only a reason changes the plan.
    cost += w.wall * (std::max(0.0f, 0.2f - lane) + std::max(0.0f, lane - 0.8f));
    cost += w.middle * std::fabs(lane - 0.5f) + w.change * std::fabs(lane - m_aim);
    for (int i = 0; i < view.thingCount; ++i) {
      const BotView::Thing& thing = view.things[i];
      const Judged& j = judged[i];
      if (j.samples == 0) continue;
      if (thing.kind == Kind::Racer) {
        cost += RacerCost(path, j, w.racer);
        continue;
      }
      // Where the car can be by the time it reaches the thing.
      const float gap = std::fabs(path.Width(j.t[0]) - j.its[0]);
      switch (thing.kind) {
        case Kind::Oil:
          if (gap < kOilClearance) cost += w.oil * j.soon[0];
          break;
        case Kind::Coin:
        case Kind::Box:
        case Kind::Crate:
          if (gap < kPickupReach) {
            const float gain = thing.kind == Kind::Coin ? w.coin : thing.kind == Kind::Box ? w.box : w.crate;
            cost -= gain * j.soon[0];
          }
          break;
        case Kind::Turbo:
          // Three times the speed on the dirt: the car slides into the walls and across the track.
          if (gap < kPickupReach) cost += (view.dirt ? w.turboOnDirt : -w.box) * j.soon[0];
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
