#pragma once
// A racer that hunts the player: a little faster than the player, light and on the player's lane while it is
// close, heavy and on its own lane otherwise. The challenges set the fields per racer.
#include "game/cars/RacerControllerInterceptor.h"

namespace ovalon {

class AttackPlayer : public RacerControllerInterceptor {
 public:
  // Angular distance (radians) within which the racer attacks, times attackDistanceMultiplier.
  static constexpr float ATTACK_DISTANCE = 0.09817477f;  // pi / 32

  float speedDifferential = 0.5f;
  float standardWidth = 0.0f;
  float maxWidth = 0.4f;
  float attackDistanceMultiplier = 1.0f;
  // The racer's mass when first seen (0 until then).
  float defaultMass = 0.0f;

  void OnBeforeFixedUpdate() override;

 private:
  bool m_massKnown = false;
};

}  // namespace ovalon
