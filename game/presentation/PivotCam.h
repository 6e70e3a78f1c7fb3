#pragma once
// The orbit camera of the garage: circles the car, turned by a horizontal drag (one screen width is a full
// turn) and zoomed by a pinch (field of view from maxFOV to minFOV). Enabling it always starts from 210°
// round the car, unzoomed. The camera itself is a child of the pivot; the code only turns the pivot.
#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Camera;
class Transform;

class PivotCam : public Behaviour {
 public:
  static constexpr float defaultRotation = 210.0f;

  Transform* target = nullptr;  // the car (scene data)
  Camera* m_camera = nullptr;   // found among the pivot's children when not set
  float maxFOV = 70.0f;
  float minFOV = 40.0f;
  float relativeRotation = defaultRotation;  // degrees round the car, [0, 360)
  float zoom = 0.0f;                         // 0 .. 1
  // Drag state between frames.
  Vector2 lastTouch0;
  int lastTouchCount = 0;
  float lastDistance = 0.0f;

  // Back to 210°, unzoomed, no gesture; places the camera.
  void SetPosition();

  void OnEnable() override;
  void Update() override;

 private:
  void Place();
};

}  // namespace ovalon
