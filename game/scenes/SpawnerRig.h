#pragma once
// The spawner's side of a scene: the ObstacleSpawner with its racer, body and pickup templates and its
// tuning, the road patches laid on the scene's road colliders, and the flying crates with the overlay
// camera they fly on. Used by the gameplay scene and by the simulator's test oval (which has no window and
// no sounds: every look and clip is optional).
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"

namespace ovalon {

class Collider;
class GroundDecals;
class ObstacleSpawner;
class Scene;
class SpecialCollect;
struct SpawnerTuning;

namespace SpawnerRig {

// The flying crates live far below the world, where no scene camera reaches; only the overlay camera,
// which looks at this layer alone, draws them.
constexpr int kOverlayLayer = 13;

struct PickupSounds {
  AudioClipPtr coin, powerup, crate;
};

// The spawner ("ObstacleSpawner") with the racer template, the bodies racer i wears in turn (i mod count)
// and the pickups built in code. Crates crack the road where they land hard.
ObstacleSpawner* BuildSpawner(Scene& scene, const SpawnerTuning& tuning, Template racer,
                              std::vector<Template> bodies, const PickupSounds& sounds);
// The road patches ("GroundDecals") on the roads: the first collider is the ground, the others the roads
// of the other surfaces (whichever is active takes a patch).
GroundDecals* BuildDecals(Scene& scene, const std::vector<Collider*>& roads);
// Every collider on the layer under `root` (the root included), inactive ones too.
std::vector<Collider*> CollidersOnLayer(GameObject* root, int layer);
// The five flying crates ("FlyingCrates"), with the overlay camera when `withCamera`.
SpecialCollect* BuildFlyingCrates(Scene& scene, bool withCamera);

}  // namespace SpawnerRig

}  // namespace ovalon
