#pragma once
// Fits the turbo's particles to the player's car body: the tail-light glow along the back of the body, one
// spray at each wheel where it meets the road, and the boost wave round the whole car.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"

namespace ovalon {

class CarBody;
class Material;
class ParticleSystem;
class Texture;
class Transform;

class TurboParticles : public Behaviour {
 public:
  // The boost wave's depth beyond the body's length, and its size against the body's larger cross-section.
  static constexpr float kWaveExtraDepth = 3.5f;
  static constexpr float kWaveScale = 2.5f;

  // Scene data.
  ParticleSystem* particleSystemRenderer = nullptr;  // the tail-light glow
  std::shared_ptr<Material> material;                // what the glow is drawn with
  std::vector<Transform*> wheelParticles;
  Transform* boostWave = nullptr;

  // The tail-light texture of the player's livery (the livery editor sets it; null: the material's own).
  static inline std::shared_ptr<Texture> tailLightTexture;

  // The player's car has a new body.
  void OnBodyChange(const CarBody& body);
  // The tail-light texture changed (and at every run start).
  void OnTailLightChange();

  void OnDestroy() override;
};

}  // namespace ovalon
