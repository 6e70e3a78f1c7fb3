#pragma once
// Whether the run's sponsor deal wants a marker over an AI car. The sponsor hub installs itself here when
// it registers; without one no car is an objective.
#include "game/core/SceneScope.h"

namespace ovalon {

class CarBody;

class ObjectiveSource {
 public:
  virtual ~ObjectiveSource() { current.Clear(this); }
  virtual bool IsObjectiveCar(const CarBody* carBody) const = 0;

  static bool IsObjective(const CarBody* carBody) { return current && current->IsObjectiveCar(carBody); }
  // The installed source (not owned), or null; null again once the scene it was installed for goes.
  static inline ScenePointer<ObjectiveSource> current;
};

}  // namespace ovalon
