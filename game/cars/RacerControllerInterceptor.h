#pragma once
// A small component on a racer that changes its lane and speed around each physics step. When enabled it
// adds itself to the RacerController on its own object; when disabled it removes itself.
#include "engine/core/Behaviour.h"

namespace ovalon {

class RacerController;

class RacerControllerInterceptor : public Behaviour {
 public:
  RacerController* racerController = nullptr;

  // Called before and after every driving step of the racer, in the racer's list order.
  virtual void OnBeforeFixedUpdate() {}
  virtual void OnAfterFixedUpdate() {}

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ovalon
