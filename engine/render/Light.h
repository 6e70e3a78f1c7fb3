#pragma once
// A light of the scene, handed to the lit shaders through the globals of Lighting.h whenever it is
// published (when it is enabled, and by whoever changes it): a directional light shines along its
// transform's forward axis with its colour times its intensity; the stadium's flood light lights the area
// round the world's origin (see Lighting.h) and, while it is off, nothing.
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace ovalon {

enum class LightType { Directional, Flood };

class Light : public Behaviour {
 public:
  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1.0f;
  // Flood lights: (x radius, z radius, fade, 0), as "_FloodLightArea".
  Vector4 area{0, 0, 0, 0};

  // Writes the light into the globals (a flood light that is disabled or inactive writes black).
  void Publish();

  void OnEnable() override { Publish(); }
  void OnDisable() override;
};

}  // namespace ovalon
