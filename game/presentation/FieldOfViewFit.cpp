/*
 * Widens a perspective camera's vertical angle on narrow screens, working it out afresh from the
 * stored settings at each late update, so earlier results never feed back in.
 */
#include "game/presentation/FieldOfViewFit.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"

namespace ovalon {

float FieldOfViewFit::VerticalFor(float verticalFov, float referenceAspect, float maxVerticalFov, float aspect) {
  // The negated test also catches a NaN aspect.
  if (!(aspect > 0.0f) || aspect >= referenceAspect) return verticalFov;
  // The half-width of the view at the reference shape, kept on the narrower screen.
  const float halfWidth = std::tan(verticalFov * 0.5f * Mathf::Deg2Rad) * referenceAspect;
  const float opened = 2.0f * std::atan(halfWidth / aspect) * Mathf::Rad2Deg;
  // With 60 degrees at 4:3 and a ceiling of 90, a square screen gets about 75; 9:16 would need
  // about 108 and is held at 90.
  return std::clamp(opened, verticalFov, std::max(verticalFov, maxVerticalFov));
}

void FieldOfViewFit::LateUpdate() {
  if (!camera) camera = GetComponent<Camera>();
  if (!camera || camera->orthographic) return;
  camera->fieldOfView = VerticalFor(verticalFov, referenceAspect, maxVerticalFov, camera->aspect());
}

}  // namespace ovalon
