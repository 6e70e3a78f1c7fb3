#pragma once
// The common base of the game's managers. The start-up component first asks every manager of the scene to
// register itself as the one instance of its class (SetInstance), and only when all are registered asks each
// to initialise (Initialize), so an initialisation may reach any other manager.
#include "engine/core/Behaviour.h"

namespace ovalon {

class SingletonHelper : public Behaviour {
 public:
  virtual void SetInstance() {}
  virtual void Initialize() {}
};

}  // namespace ovalon
