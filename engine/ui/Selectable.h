#pragma once
// The base of the interactive widgets (Button, Toggle, Slider, Dropdown): an interactable flag, a selection
// state from the pointer (normal, highlighted under a hovering mouse, pressed, selected after a press,
// disabled), and a colour-tint transition that fades the target graphic's tint to the state's colour.
//
// `colors` and `interactable` are plain fields: the UI update notices changes every frame and fades to the
// new state colour. A selectable below a CanvasGroup with interactable = false is not interactable either.
#include "engine/ui/UIBehaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/EventData.h"

namespace ovalon {

class Graphic;

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
  Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float colorMultiplier = 1.0f;  // in [1, 5]
  float fadeDuration = 0.1f;     // seconds, unscaled time
  bool operator==(const ColorBlock&) const = default;
};

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class Transition { None, ColorTint };
  enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  ObjectRef<Graphic> targetGraphic;

  Selectable* AsSelectable() override { return this; }

  // interactable, and every canvas group above allows interaction.
  bool IsInteractable() const;
  SelectionState currentSelectionState() const { return m_state; }
  bool isPointerInside() const { return m_pointerInside; }
  bool isPointerDown() const { return m_pointerDown; }
  bool hasSelection() const { return m_hasSelection; }
  // Makes this the event system's selected object.
  void Select();

  // Re-evaluates the state (the UI update calls this every frame); fades when it or the colours changed.
  void UpdateSelectionState();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;
  // The tint for a state with the colour block as it is.
  Color StateColor(SelectionState s) const;
  void DoStateTransition(SelectionState s, bool instant);

 private:
  SelectionState Evaluate() const;

  SelectionState m_state = SelectionState::Normal;
  ColorBlock m_appliedColors;
  bool m_applied = false;
  bool m_pointerInside = false;
  bool m_pointerDown = false;
  bool m_hasSelection = false;
};

}  // namespace ovalon
