#pragma once
// On the player's car: once a run has ended in a wreck, the engine bay burns (a pooled fire effect at the
// body's smoke anchor, next to the wreck smoke of the car physics) until the car is driven again.
#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace ovalon {

class CarPhysics;

class WreckFire : public Behaviour {
 public:
  // Above the smoke anchor, so the flames lick out of the bonnet under the smoke.
  static constexpr Vector3 kOffset{0, -0.2f, 0.1f};

  void Update() override;
  void OnDisable() override;

 private:
  CarPhysics* m_physics = nullptr;
};

}  // namespace ovalon
