/*
 * Writes a light component's settings into the shared light globals, which have room for one
 * directional light and one floodlight, so the last one published of each type wins.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/render/Lighting.h"

namespace ovalon {

void Light::Publish() {
  const Color lit{color.r * intensity, color.g * intensity, color.b * intensity, 1.0f};
  if (type == LightType::Directional) {
    // A disabled directional light writes nothing, so the globals keep their previous values.
    if (isActiveAndEnabled()) Lighting::SetDirectionalLight(transform()->forward(), lit);
    return;
  }
  Lighting::SetFloodlight(isActiveAndEnabled() ? lit : Color{0, 0, 0, 1}, area);
}

void Light::OnDisable() {
  if (type == LightType::Flood) Lighting::SetFloodlight({0, 0, 0, 1}, area);
}

}  // namespace ovalon
