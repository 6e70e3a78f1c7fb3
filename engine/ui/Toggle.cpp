/*
 * Holds an on/off state and keeps its group, its graphic and its listeners in step with it. Clicks
 * and both setters go through Set, which stores the state, lets the group turn the others off,
 * starts the fade and calls the listeners last. A toggle is registered with its group only while
 * active and enabled.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace ovalon {

namespace {
constexpr float kFadeTime = 0.1f;
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = m_group.get()) old->UnregisterToggle(this);
  m_group = group;
  // An inactive toggle just remembers its group; OnEnableInternal registers it later.
  if (group && isActiveAndEnabled()) {
    group->RegisterToggle(this);
    if (m_isOn) group->NotifyToggleOn(this);
  }
}

void Toggle::Set(bool on, bool notify, bool force) {
  if (m_isOn == on) return;
  ToggleGroup* g = m_group.get();
  // The last one on in a group that does not allow switching off stays on.
  if (!on && !force && g && isActiveAndEnabled() && !g->allowSwitchOff && g->ActiveToggle() == this) return;
  // Stored before the calls below, so the group and the listeners already read the new value.
  m_isOn = on;
  if (g && on && isActiveAndEnabled()) g->NotifyToggleOn(this, notify);
  ShowGraphic(toggleTransition == ToggleTransition::None);
  if (notify) onValueChanged.Invoke(m_isOn);
}

void Toggle::ShowGraphic(bool instant) {
  if (Graphic* g = graphic.get()) g->CrossFadeAlpha(m_isOn ? 1.0f : 0.0f, instant ? 0.0f : kFadeTime, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  (void)e;
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!m_isOn);
}

void Toggle::OnEnableInternal() {
  Selectable::OnEnableInternal();
  if (ToggleGroup* g = m_group.get()) {
    g->RegisterToggle(this);
    if (m_isOn) g->NotifyToggleOn(this);
  }
  ShowGraphic(true);
}

void Toggle::OnDisableInternal() {
  if (ToggleGroup* g = m_group.get()) g->UnregisterToggle(this);
  Selectable::OnDisableInternal();
}

}  // namespace ovalon
