#pragma once
// On every road patch: when the run's sponsor deal points at this patch as its objective, a marker hangs
// over it.
#include "engine/core/Behaviour.h"

namespace ovalon {

class ParticleSystem;

class RequestMarker : public Behaviour {
 public:
  ParticleSystem* objectiveMarker = nullptr;

  void Update() override;
  void OnDisable() override;
};

}  // namespace ovalon
