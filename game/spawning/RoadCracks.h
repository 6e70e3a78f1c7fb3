#pragma once
// On scene objects whose hard impacts crack the road: every contact point of a collision faster than 3 m/s
// along its normal asks the ground decals for a crack there.
#include "engine/core/Behaviour.h"

namespace ovalon {

class RoadCracks : public Behaviour {
 public:
  static constexpr float minImpactSpeed = 3.0f;

  void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace ovalon
