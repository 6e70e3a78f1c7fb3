#include "game/scenes/SpawnerRig.h"

#include <string>
#include <utility>

#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/scenes/SpawnerTuning.h"
#include "game/spawning/GroundDecals.h"
#include "game/spawning/ObstacleSpawner.h"
#include "game/spawning/PickupLooks.h"
#include "game/spawning/RoadCracks.h"
#include "game/spawning/SpecialCollect.h"

namespace ovalon::SpawnerRig {

namespace {

// Where the flying crates and their camera are: out of every scene camera's reach.
const Vector3 kOverlayPosition{0, -5000, 0};

// The template with road cracks on its root: a crate dropped on the road or knocked about cracks it where it
// lands hard (the cars do not: every scrape along a wall would crack it, and the patches are shared with
// the oil).
Template WithCracks(Template made) {
  return [made = std::move(made)](GameObject& go) {
    made(go);
    if (!go.GetComponent<RoadCracks>()) go.AddComponent<RoadCracks>();
  };
}

}  // namespace

ObstacleSpawner* BuildSpawner(Scene& scene, const SpawnerTuning& tuning, Template racer,
                              std::vector<Template> bodies, const PickupSounds& sounds) {
  auto* spawner = scene.CreateGameObject("ObstacleSpawner")->AddComponent<ObstacleSpawner>();
  spawner->RacerTemplate = std::move(racer);
  spawner->BodyTemplates = std::move(bodies);
  spawner->racerCount = tuning.racerCount;
  spawner->minSpeedVariance = tuning.minSpeedVariance;
  spawner->maxSpeedVariance = tuning.maxSpeedVariance;
  spawner->formationSpeed = tuning.formationSpeed;
  spawner->formationCount = tuning.formationCount;
  spawner->PowerupCount = tuning.powerupCount;
  spawner->CrateCount = tuning.crateCount;
  spawner->PowerupTemplate = PickupLooks::PowerupBox(sounds.powerup);
  spawner->CoinTemplate = PickupLooks::Coin(sounds.coin);
  spawner->CrateTemplate = WithCracks(PickupLooks::Crate(sounds.crate));
  return spawner;
}

std::vector<Collider*> CollidersOnLayer(GameObject* root, int layer) {
  std::vector<Collider*> all, out;
  if (!root) return out;
  root->GetComponentsInChildren(all, true);
  for (Collider* c : all)
    if (c->gameObject()->layer == layer && !c->isTrigger()) out.push_back(c);
  return out;
}

GroundDecals* BuildDecals(Scene& scene, const std::vector<Collider*>& roads) {
  auto* decals = scene.CreateGameObject("GroundDecals")->AddComponent<GroundDecals>();
  if (!roads.empty()) {
    decals->GroundCollider = roads.front();
    decals->OtherGroundColliders.assign(roads.begin() + 1, roads.end());
  }
  decals->DecalMaterials = PickupLooks::DecalMaterials();
  return decals;
}

SpecialCollect* BuildFlyingCrates(Scene& scene, bool withCamera) {
  LayerMask::SetLayerName(kOverlayLayer, "Overlay");
  GameObject* holder = scene.CreateGameObject("FlyingCrates");
  holder->layer = kOverlayLayer;
  holder->transform()->SetPosition(kOverlayPosition);
  auto* flying = holder->AddComponent<SpecialCollect>();
  Template look = PickupLooks::FlyingCrate();
  flying->crateTemplate = [look](GameObject& go) {
    look(go);
    go.layer = kOverlayLayer;
  };
  if (withCamera) {
    // It looks like the main camera (SpecialCollect copies the field of view and the rotation) and draws
    // over its picture while a crate flies.
    auto* camera = holder->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::Depth;
    camera->cullingMask = 1 << kOverlayLayer;
    camera->depth = 10.0f;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 100.0f;
    camera->SetEnabled(false);
    flying->camera = camera;
  }
  return flying;
}

}  // namespace ovalon::SpawnerRig
