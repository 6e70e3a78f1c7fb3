#pragma once
// Drives a scenery car with a fixed steering value every physics step.
#include "engine/core/Behaviour.h"

namespace ovalon {

class CarPhysics;

class FixedController : public Behaviour {
 public:
  float steer = 0.0f;
  bool reversed = false;
  CarPhysics* carPhysics = nullptr;

  void FixedUpdate() override;
};

}  // namespace ovalon
