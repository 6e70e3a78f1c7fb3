/*
 * Registers the component with its racer on enabling and withdraws it on disabling; a
 * racerController assigned beforehand is kept, not looked up.
 */
#include "game/cars/RacerControllerInterceptor.h"

#include "game/cars/RacerController.h"

namespace ovalon {

void RacerControllerInterceptor::OnEnable() {
  if (!racerController) racerController = GetComponent<RacerController>();
  if (racerController) racerController->AddInterceptor(this);
}

void RacerControllerInterceptor::OnDisable() {
  if (racerController) racerController->RemoveInterceptor(this);
}

}  // namespace ovalon
