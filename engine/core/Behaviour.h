#pragma once
// A component with an enabled flag. Disabled behaviours get no FixedUpdate, Update or LateUpdate;
// changing the flag on an active object calls OnEnable / OnDisable.
#include "engine/core/Component.h"

namespace ovalon {

class Behaviour : public Component {
 public:
  bool enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  bool isBehaviour() const override { return true; }
};

}  // namespace ovalon
