#pragma once
// The pit-stop zone: the player's car driving through it scores a pit stop, at most one every 2 seconds.
#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace ovalon {

class PitPoints : public Behaviour {
 public:
  static constexpr float cooldown = 2.0f;

  bool canPit = true;

  void OnTriggerEnter(Collider& other) override;
  void OnEnable() override;

 private:
  Routine Cooldown();
};

}  // namespace ovalon
