#include "game/cars/FixedController.h"

#include "game/cars/CarPhysics.h"

namespace ovalon {

void FixedController::FixedUpdate() {
  if (!carPhysics) carPhysics = GetComponent<CarPhysics>();
  if (carPhysics) carPhysics->DoUpdate(steer, reversed);
}

}  // namespace ovalon
