#pragma once
// A push button: a selectable that calls its onClick listeners when a pointer is pressed and released on it
// while it is interactable.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace ovalon {

class Button : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<> onClick;

  void OnPointerClick(PointerEventData& e) override;
  // What a click does (for code that wants to press the button itself).
  void Press();
};

}  // namespace ovalon
