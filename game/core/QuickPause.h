#pragma once
// A development aid: each press of P toggles the time scale between 1 and 0.
#include "engine/core/Behaviour.h"

namespace ovalon {

class QuickPause : public Behaviour {
 public:
  void Update() override;
};

}  // namespace ovalon
