#pragma once
// A bloom pass on a camera. The graphics manager finds every one in the scene at initialisation (inactive
// ones too) and the quality settings switch them; the pass itself draws nothing yet.
#include "engine/core/Behaviour.h"

namespace ovalon {

class CustomBloom : public Behaviour {
 public:
  float intensity = 1.0f;
};

}  // namespace ovalon
