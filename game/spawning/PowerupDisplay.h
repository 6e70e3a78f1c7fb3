#pragma once
// The five powerup slots of the overlay: each shows the icon of the powerup it holds and a bar of the time
// left on it.
#include "engine/core/Behaviour.h"

namespace ovalon {

class Scene;
class Transform;

class PowerupDisplay : public Behaviour {
 public:
  // Builds the slots (icons and time bars) under a UI parent and returns the display driving them.
  static PowerupDisplay* BuildWidgets(Scene& scene, Transform& parent);
};

}  // namespace ovalon
