/*
 * Publishes one manager through a static pointer that OnEnable overwrites and OnDestroy clears.
 */
#include "game/presentation/CameraManager.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace ovalon {

CameraManager* CameraManager::Current = nullptr;

Camera* CameraManager::CurrentCamera() { return Current ? Current->camera : nullptr; }

void CameraManager::OnEnable() {
  if (!camera) camera = GetComponent<Camera>();
  Current = this;
}

void CameraManager::OnDestroy() {
  // An older manager being destroyed must not clear the claim of a newer one.
  if (Current == this) Current = nullptr;
}

}  // namespace ovalon
