#pragma once
// Keeps a perspective camera's view wide enough on narrow screens. A camera's field of view is vertical, so
// a portrait window would see only a slit of the track round the car (at 9:16 the chase camera saw under
// 40 degrees across). Up to the reference shape the camera keeps its own vertical angle; narrower than that,
// the vertical angle opens so the view keeps the width it has at the reference shape, up to a ceiling past
// which the picture would bend like a fish-eye.
#include "engine/core/Behaviour.h"

namespace ovalon {

class Camera;

class FieldOfViewFit : public Behaviour {
 public:
  Camera* camera = nullptr;      // looked up on the same object when missing
  float verticalFov = 60.0f;     // degrees, at the reference shape and any wider one
  float referenceAspect = 4.0f / 3.0f;
  float maxVerticalFov = 90.0f;  // degrees

  // The vertical angle for a screen of this width / height.
  static float VerticalFor(float verticalFov, float referenceAspect, float maxVerticalFov, float aspect);

  void LateUpdate() override;
};

}  // namespace ovalon
