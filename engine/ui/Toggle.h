#pragma once
// An on/off switch: a click flips isOn (unless its group forbids switching the last one off) and calls
// onValueChanged(isOn). `graphic` (the check mark) is shown while on: it fades to opaque or transparent
// (at once when toggleTransition is None). Toggles in one ToggleGroup are exclusive: turning one on turns
// the others off.
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace ovalon {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  enum class ToggleTransition { None, Fade };

  ToggleTransition toggleTransition = ToggleTransition::Fade;
  ObjectRef<Graphic> graphic;
  UIEvent<bool> onValueChanged;

  bool isOn() const { return m_isOn; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* group() const { return m_group.get(); }
  // Joins a group (null: none).
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& e) override;

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;

 private:
  friend class ToggleGroup;
  // force: the group turning it off for another one.
  void Set(bool on, bool notify, bool force = false);
  void ShowGraphic(bool instant);

  bool m_isOn = true;
  ObjectRef<ToggleGroup> m_group;
};

}  // namespace ovalon
