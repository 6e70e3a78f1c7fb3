/*
 * Derives one of five states from pointer, selection and interactable flags and fades the target
 * graphic to that state's tint. The event handlers change a flag and then call
 * UpdateSelectionState, which evaluates the state afresh and starts a transition only if the state
 * or the colour block differs from what was last applied. Clearing m_applied forces the next
 * update to apply its tint at once.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace ovalon {

bool Selectable::IsInteractable() const { return interactable && GroupState::At(*gameObject()).interactable; }

void Selectable::Select() {
  if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(gameObject());
}

// The order is the priority: a selected widget under the pointer shows Selected, and Pressed while
// held down. Disabled hides the flags without clearing them.
Selectable::SelectionState Selectable::Evaluate() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (m_pointerDown) return SelectionState::Pressed;
  if (m_hasSelection) return SelectionState::Selected;
  if (m_pointerInside) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Color Selectable::StateColor(SelectionState s) const {
  switch (s) {
    case SelectionState::Normal: return colors.normalColor;
    case SelectionState::Highlighted: return colors.highlightedColor;
    case SelectionState::Pressed: return colors.pressedColor;
    case SelectionState::Selected: return colors.selectedColor;
    case SelectionState::Disabled: return colors.disabledColor;
  }
  return colors.normalColor;
}

void Selectable::DoStateTransition(SelectionState s, bool instant) {
  m_state = s;
  // Recorded even when no tint is drawn, so UpdateSelectionState does not repeat the transition
  // every frame.
  m_appliedColors = colors;
  if (transition != Transition::ColorTint) return;
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color tint = StateColor(s) * colors.colorMultiplier;
  g->CrossFadeColor(tint, instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::UpdateSelectionState() {
  SelectionState s = Evaluate();
  if (m_applied && s == m_state && colors == m_appliedColors) return;
  DoStateTransition(s, !m_applied);
  m_applied = true;
}

void Selectable::OnPointerDown(PointerEventData& e) {
  (void)e;
  if (!IsInteractable()) return;
  // Set before Select(), so an OnSelect arriving during that call already evaluates to Pressed.
  m_pointerDown = true;
  Select();
  UpdateSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
  (void)e;
  m_pointerDown = false;
  UpdateSelectionState();
}

void Selectable::OnPointerEnter(PointerEventData& e) {
  (void)e;
  m_pointerInside = true;
  UpdateSelectionState();
}

void Selectable::OnPointerExit(PointerEventData& e) {
  (void)e;
  m_pointerInside = false;
  UpdateSelectionState();
}

void Selectable::OnSelect() {
  m_hasSelection = true;
  UpdateSelectionState();
}

void Selectable::OnDeselect() {
  m_hasSelection = false;
  UpdateSelectionState();
}

void Selectable::OnEnableInternal() {
  UIBehaviour::OnEnableInternal();
  m_applied = false;
  UpdateSelectionState();
}

void Selectable::OnDisableInternal() {
  m_pointerDown = m_pointerInside = false;
  if (m_hasSelection) {
    m_hasSelection = false;
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
      es->SetSelectedGameObject(nullptr);
  }
  // Cleared after the deselection above, because an OnDeselect from it would leave m_applied true
  // and the next enable would not apply its tint at once.
  m_applied = false;
  if (transition == Transition::ColorTint)
    if (Graphic* g = targetGraphic.get()) g->CrossFadeColor(colors.normalColor * colors.colorMultiplier, 0, true, true);
  UIBehaviour::OnDisableInternal();
}

}  // namespace ovalon
