/*
 * Builds its crates once and reuses them, so a collection only poses, shows and triggers a free
 * one. A slot's timer alone decides whether it is flying: CollectCrate sets it to zero, and Update
 * advances it and hides the crate once it reaches the length. The overlay camera is on only while
 * a crate flies.
 */
#include "game/spawning/SpecialCollect.h"

#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"

namespace ovalon {

void SpecialCollect::Initialize() {
  for (ItemCollect& item : crates) {
    if (item.itemObject || !crateTemplate) continue;
    item.itemObject = Instantiate(crateTemplate, transform());
    item.transform = item.itemObject->transform();
    item.animator = item.itemObject->GetComponent<Animator>();
    item.meshFilter = item.itemObject->GetComponent<MeshFilter>();
    // Adding frame times to infinity leaves it infinite, so an unused slot stays free.
    item.timer = std::numeric_limits<float>::infinity();
    item.length = CRATE_ANIMATION_LENGTH;
    item.itemObject->SetActive(false);
  }
}

int SpecialCollect::activeCount() const {
  int n = 0;
  for (const ItemCollect& item : crates)
    if (item.itemObject && item.active()) ++n;
  return n;
}

void SpecialCollect::CollectCrate(Vector3 position, Quaternion rotation, const std::shared_ptr<Mesh>& mesh) {
  for (ItemCollect& item : crates) {
    if (!item.itemObject || item.active()) continue;
    item.transform->SetLocalPositionAndRotation(position, rotation);
    item.itemObject->SetActive(true);
    if (item.animator) item.animator->SetTrigger(ANIMATOR_BOOL);
    item.timer = 0.0f;
    if (camera) camera->SetEnabled(true);
    if (item.meshFilter && mesh) item.meshFilter->SetMesh(mesh);
    return;
  }
}

void SpecialCollect::Update() {
  const float dt = Time::deltaTime();
  bool any = false;
  for (ItemCollect& item : crates) {
    if (!item.itemObject) continue;
    item.timer += dt;
    // With the 1.5 s length, a timer going from 1.49 to 1.51 hides the crate and frees its slot in
    // the same frame.
    if (item.active()) any = true;
    else if (item.itemObject->activeSelf()) item.itemObject->SetActive(false);
  }
  if (!camera) return;
  if (camera->enabled() != any) camera->SetEnabled(any);
  if (!any) return;
  // Copied each frame so that the crates keep matching a main camera that turns or zooms.
  if (const Camera* main = Camera::main(); main && main != camera) {
    camera->fieldOfView = main->fieldOfView;
    camera->transform()->SetRotation(main->transform()->rotation());
  }
}

}  // namespace ovalon
