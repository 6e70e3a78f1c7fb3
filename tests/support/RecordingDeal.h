#pragma once
// A sponsor deal for tests: writes down every event that reaches it ("lap:2,2", "hit:slam", "coin:25", ...)
// and can be told to earn on an event.
#include <string>
#include <vector>

#include "game/sponsors/SponsorBonus.h"

namespace ovalon::test {

class RecordingDeal : public SponsorBonus {
 public:
  void Reset() override {
    SponsorBonus::Reset();
    ++resets;
  }
  void OnCarWrecked(CarBody*) override { heard.push_back("wrecked"); }
  void OnLapComplete(int lap, int displayLap) override {
    heard.push_back("lap:" + std::to_string(lap) + "," + std::to_string(displayLap));
  }
  void OnCarHit(CarBody*, bool slam) override { heard.push_back(slam ? "hit:slam" : "hit:paint"); }
  void OnCollectPowerup(int type) override { heard.push_back("powerup:" + std::to_string(type)); }
  void OnFixedUpdate() override { ++fixedUpdates; }
  void OnUpdate() override { ++updates; }
  void OnOvertake(CarBody*) override { heard.push_back("overtake"); }
  void OnOvertaken(CarBody*) override { heard.push_back("overtaken"); }
  void OnCollectCoin(int amount) override {
    heard.push_back("coin:" + std::to_string(amount));
    if (earnPerCoin) AddEarnings(earnPerCoin, true);
  }
  void OnPlayerCollisionEnter(const Collision&) override { heard.push_back("collision-enter"); }
  void OnPlayerCollisionExit(const Collision&) override { heard.push_back("collision-exit"); }
  void OnCarFreeze(RacerController*, CarBody*) override { heard.push_back("freeze"); }
  void OnPit() override { heard.push_back("pit"); }
  void OnCrate() override { heard.push_back("crate"); }
  void OnRunEnded() override { heard.push_back("run-ended"); }

  // Events heard whose text starts with `prefix`.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& h : heard) n += h.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
  }

  std::vector<std::string> heard;
  int resets = 0;
  int updates = 0;
  int fixedUpdates = 0;
  // Earned (before the multiplier) for every coin pickup.
  int earnPerCoin = 0;
};

}  // namespace ovalon::test
