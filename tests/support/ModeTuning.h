#pragma once
// A test's own tuning of the game modes: changes a mode's record for as long as the object lives, then
// reads the asset's records back.
#include "game/core/GameMode.h"

namespace ovalon::test {

class ModeTuning {
 public:
  ModeTuning() = default;
  ModeTuning(const ModeTuning&) = delete;
  ModeTuning& operator=(const ModeTuning&) = delete;
  ~ModeTuning() { GameModes::Load(); }

  void Speeds(GameMode mode, float minSpeed, float maxSpeed) {
    GameModeInfo m = GameModes::Get(mode);
    m.minSpeed = minSpeed;
    m.maxSpeed = maxSpeed;
    GameModes::Set(m);
  }
  void StartTheta(GameMode mode, float theta) {
    GameModeInfo m = GameModes::Get(mode);
    m.startTheta = theta;
    GameModes::Set(m);
  }
};

}  // namespace ovalon::test
