/*
 * Keeps an angle and a zoom, both changed by drag input, and rebuilds the pivot's pose from them
 * each frame. Update feeds the previous touch state back into PlayerInput, then Place applies the
 * result.
 */
#include "game/presentation/PivotCam.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "game/core/MathExtension.h"
#include "game/core/PlayerInput.h"

namespace ovalon {

void PivotCam::OnEnable() { SetPosition(); }

void PivotCam::SetPosition() {
  relativeRotation = defaultRotation;
  zoom = 0.0f;
  lastTouchCount = 0;
  Place();
}

void PivotCam::Update() {
  Vector2 nextTouch0;
  int nextTouchCount = 0;
  float nextDistance = 0.0f;
  Vector3 drag = PlayerInput::GetDragInput(lastTouch0, lastTouchCount, lastDistance, nextTouch0, nextTouchCount,
                                           nextDistance);
  lastTouch0 = nextTouch0;
  lastTouchCount = nextTouchCount;
  lastDistance = nextDistance;
  // fmod keeps the sign of its input, so 360 is added and reduced again: from 10, a drag.x of 0.25
  // gives -80, then 280.
  relativeRotation = std::fmod(std::fmod(relativeRotation - drag.x * 360.0f, 360.0f) + 360.0f, 360.0f);
  zoom = Mathf::Clamp01(zoom + drag.z * 2.0f);
  Place();
}

void PivotCam::Place() {
  if (!m_camera) m_camera = GetComponentInChildren<Camera>(true);
  if (target) {
    Vector3 forward = target->forward();
    // Dropping the height of the car's forward keeps its pitch out of the camera's heading.
    Quaternion facing = MathExtension::YLookRotation(Vector3{forward.x, 0.0f, forward.z}, Vector3::up());
    transform()->SetPositionAndRotation(target->position(),
                                        facing * Quaternion::AngleAxis(relativeRotation, Vector3::up()));
  }
  if (m_camera) m_camera->fieldOfView = Mathf::Lerp(maxFOV, minFOV, zoom);
}

}  // namespace ovalon
