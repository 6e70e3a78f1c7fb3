#pragma once
// Marks which camera rig is the current one: the one enabled most recently. Other code asks for
// CameraManager::CurrentCamera().
#include "engine/core/Behaviour.h"

namespace ovalon {

class Camera;

class CameraManager : public Behaviour {
 public:
  Camera* camera = nullptr;  // looked up on the same object when missing
  static CameraManager* Current;

  // The camera of the current manager, or null.
  static Camera* CurrentCamera();

  void OnEnable() override;
  void OnDestroy() override;
};

}  // namespace ovalon
