#pragma once
// Makes its toggles exclusive: at most one is on. With allowSwitchOff = false a click cannot turn the one
// that is on off.
#include <vector>

#include "engine/core/Behaviour.h"

namespace ovalon {

class Toggle;

class ToggleGroup : public Behaviour {
 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  // The first toggle that is on, or null.
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff(bool sendCallback = true);
  const std::vector<Toggle*>& toggles() const { return m_toggles; }

  // Toggles register themselves (Toggle::SetGroup).
  void RegisterToggle(Toggle* t);
  void UnregisterToggle(Toggle* t);
  // Turns every toggle but `t` off.
  void NotifyToggleOn(Toggle* t, bool sendCallback = true);

 private:
  std::vector<Toggle*> m_toggles;
};

}  // namespace ovalon
