/*
 * Tracks the registered toggles and switches the others off when one turns on. It does so through
 * Toggle::Set with force, which bypasses the rule that keeps the last one on.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace ovalon {

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : m_toggles)
    if (t->isOn() && t->isActiveAndEnabled()) return t;
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  // The size is read again on each pass, because a listener called by Set may register or
  // unregister toggles.
  for (size_t i = 0; i < m_toggles.size(); ++i) m_toggles[i]->Set(false, sendCallback, true);
}

void ToggleGroup::RegisterToggle(Toggle* t) {
  if (std::find(m_toggles.begin(), m_toggles.end(), t) == m_toggles.end()) m_toggles.push_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) { std::erase(m_toggles, t); }

void ToggleGroup::NotifyToggleOn(Toggle* on, bool sendCallback) {
  for (size_t i = 0; i < m_toggles.size(); ++i)
    if (m_toggles[i] != on) m_toggles[i]->Set(false, sendCallback, true);
}

}  // namespace ovalon
