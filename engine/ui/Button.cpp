/*
 * Turns a pointer click into onClick, with the enabled and interactable checks in Press() so that
 * calls from code obey them too.
 */
#include "engine/ui/Button.h"

namespace ovalon {

void Button::OnPointerClick(PointerEventData& e) {
  (void)e;
  Press();
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace ovalon
