#pragma once
// The stadium's time of day, from assets/lighting.json: the daylight cycle with its presets, the sun and
// the moon on their path across the sky, the directional light that follows them, the floodlight that
// lights the stadium at night, and the template of the floodlight shadows under every car.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "game/presentation/DaylightCycle.h"

namespace ovalon {

class Material;
class Scene;

struct LightingTuning {
  float speed = 1.0f;
  float sunYawDegrees = 0.0f, sunTiltDegrees = 0.0f;
  Color moonColor = Color::white();
  Color floodColor = Color::white();
  Vector4 floodArea;  // x radius, z radius, fade, 0
  std::vector<LightingPreset> presets;

  // A damaged asset (an empty preset list among them) is an AssetError naming the file and the field.
  static LightingTuning Load(std::string_view asset = "lighting");
};

namespace StadiumLights {

// The sun's and the moon's discs stand this far from the middle of the stadium (inside the sky dome).
inline constexpr float kSkyDistance = 1000.0f;

// Builds the cycle and its lights; `sky` is the sky dome's material.
DaylightCycle* Build(Scene& scene, const LightingTuning& tuning, std::shared_ptr<Material> sky);
// One car's floodlight shadows: a mesh, the shadow material and the component, probing the road.
Template ShadowTemplate();
// The glow a floodlight's lamps give at night ("Ovalon/Flare", shared by every mast).
std::shared_ptr<Material> FlareMaterial();
// A flat square of `size` in the xy plane of its object, facing along z, uv over it.
std::shared_ptr<Mesh> Square(const char* name, float size);

}  // namespace StadiumLights

}  // namespace ovalon
