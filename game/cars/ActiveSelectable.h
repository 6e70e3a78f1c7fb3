#pragma once
// Put on an interface control: while the control is held down it is listed in
// PlayerInput::activeSelectables.
#include "engine/core/Behaviour.h"

namespace ovalon {

class ActiveSelectable : public Behaviour {
 public:
  // The pointer went down on / came up from the control.
  void OnPointerDown();
  void OnPointerUp();
  bool isHeld() const;

  void OnDisable() override;
};

}  // namespace ovalon
