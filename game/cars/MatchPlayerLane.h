#pragma once
// Keeps a racer on the lane through the player's position.
#include "game/cars/RacerControllerInterceptor.h"

namespace ovalon {

class MatchPlayerLane : public RacerControllerInterceptor {
 public:
  void OnBeforeFixedUpdate() override;
};

}  // namespace ovalon
