/*
 * Draws a random crate kind each time the object is enabled, shows the matching mesh, and pays
 * that same kind out when the player's car hits it. The kind and table entry chosen in OnEnable
 * are kept on the crate, so what is reported, scored and shown flying all agree. The collected
 * flag spans one enabling: set by the payout, cleared by the next OnEnable.
 */
#include "game/spawning/Crate.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "game/events/RunEvents.h"
#include "game/presentation/SoundManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/spawning/Collectables.h"
#include "game/spawning/ObstacleSpawner.h"
#include "game/spawning/SpecialCollect.h"

namespace ovalon {

const char* Crate::GetCrateKey(CrateType type) {
  switch (type) {
    case CrateType::Contender: return CONTENDER_CRATES;
    case CrateType::Pro: return PRO_CRATES;
    case CrateType::Champion: return CHAMPION_CRATES;
    case CrateType::Legend: return LEGEND_CRATES;
    default: return ROOKIE_CRATES;
  }
}

Crate::CrateObjects Crate::GetCrateObjects(CrateType type) const {
  switch (type) {
    case CrateType::Contender: return {contenderMesh, GetCrateKey(type)};
    case CrateType::Pro: return {proMesh, GetCrateKey(type)};
    case CrateType::Champion: return {championMesh, GetCrateKey(type)};
    case CrateType::Legend: return {legendMesh, GetCrateKey(type)};
    default: return {rookieMesh, ROOKIE_CRATES};
  }
}

void Crate::OnEnable() {
  collected = false;
  const auto [type, parameters] = CrateRewards::GetRandomCrate();
  crateType = type;
  crateParameters = parameters;
  if (!meshFilter) meshFilter = GetComponent<MeshFilter>();
  // A kind without a mesh leaves the previous one in place.
  if (meshFilter)
    if (std::shared_ptr<Mesh> mesh = GetCrateObjects(type).mesh) meshFilter->SetMesh(std::move(mesh));
}

void Crate::Collect() {
  if (collected) return;
  // Set before anything is paid, so a second contact or a nested call returns at the top.
  collected = true;
  if (sound)
    if (SoundManager* sounds = SoundManager::instance) sounds->Play2D(sound);
  const std::string_view name = crateParameters ? std::string_view(crateParameters->name) : "";
  RunEvents::Report(CrateCollected{static_cast<int>(crateType), name});
  ScoreManager::CrateBonus(crateType, name);
  // The flying crate starts where the crate was seen.
  if (SpecialCollect* flying = SpecialCollect::instance) {
    if (const Camera* main = Camera::main()) {
      const Transform* view = main->transform();
      // Position and rotation are converted from world space into the main camera's space, so the
      // flight starts at the same place on screen. Without a camera the flight is skipped, but the
      // crate still pays.
      flying->CollectCrate(view->InverseTransformPoint(transform()->position()),
                           Quaternion::Inverse(view->rotation()) * transform()->rotation(),
                           GetCrateObjects(crateType).mesh);
    }
  }
  // Pooling comes last because the steps above still read this crate's transform and kind.
  if (ObstacleSpawner* spawner = ObstacleSpawner::instance) spawner->PoolCrate(transform());
}

void Crate::OnCollisionEnter(const Collision& collision) {
  if (collected || !isActiveAndEnabled() || !collision.collider || !Collectables::IsPlayer(*collision.collider)) return;
  Collect();
}

}  // namespace ovalon
