#pragma once
// Put on an interface control: while the control is held down it is listed in
// PlayerInput::activeSelectables().
#include "engine/core/Behaviour.h"
#include "engine/ui/EventData.h"

namespace ovalon {

class ActiveSelectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  // The pointer went down on / came up from the control.
  void OnPointerDown();
  void OnPointerUp();
  void OnPointerDown(PointerEventData& e) override {
    (void)e;
    OnPointerDown();
  }
  void OnPointerUp(PointerEventData& e) override {
    (void)e;
    OnPointerUp();
  }
  bool isHeld() const;

  void OnDisable() override;
};

}  // namespace ovalon
