/*
 * Each physics step writes the fixed steering into the car's controls, then runs its physics.
 */
#include "game/cars/FixedController.h"

#include "game/cars/CarPhysics.h"

namespace ovalon {

void FixedController::FixedUpdate() {
  if (!carPhysics) carPhysics = GetComponent<CarPhysics>();
  if (!carPhysics) return;
  carPhysics->controls = CarControls::FromSteer(steer, reversed);
  carPhysics->DoUpdate();
}

}  // namespace ovalon
