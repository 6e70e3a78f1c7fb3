/*
 * Switches a group of renderers between normal drawing and shadows only, from one direction test
 * per frame. The renderer list is filled once on waking, so boxes added afterwards are not
 * switched.
 */
#include "game/spawning/PitBoxDespawn.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/cars/PlayerController.h"
#include "game/core/TrackManager.h"

namespace ovalon {

void PitBoxDespawn::Awake() {
  if (pitBoxes) pitBoxes->GetComponentsInChildren(meshRenderers, true);
  else meshRenderers.clear();
}

void PitBoxDespawn::SetShadowOnly(bool shadowOnly) {
  const ShadowCastingMode mode = shadowOnly ? ShadowCastingMode::ShadowsOnly : ShadowCastingMode::On;
  for (MeshRenderer* renderer : meshRenderers) renderer->shadowCastingMode = mode;
}

void PitBoxDespawn::Update() {
  const Transform* car = TrackManager::playerTransform;
  if (!car) return;
  SetShadowOnly(Vector3::Dot(transform()->forward(), car->right()) > threshold);
}

// No update runs while disabled, so the boxes are made visible here.
void PitBoxDespawn::OnDisable() { SetShadowOnly(false); }

}  // namespace ovalon
