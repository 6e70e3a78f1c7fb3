#pragma once
// The physics layer: game code sees only this folder (Physics, Rigidbody, the colliders, Collision); the
// machinery is in physics/internal.
// Bullet's: the world, stepped once per fixed step with no substeps; the broadphase; every pair we do not
// answer ourselves (box against box, the walk through a compound's children, balls against walls); the
// sequential-impulse solver with its ten passes for whatever touches something other than flat ground;
// islands, sleeping, integration; rays against convex shapes and mesh trees.
// Ours: the facade and its proxies (layers, triggers, contact events in the same order every run, Bullet's
// memory on free lists); boxes against static meshes by faces, not Bullet's convex-triangle search
// (BoxMeshContacts); a mesh lying in one plane, the road, answered by its plane and a grid of where it ends
// (FlatGround); other static meshes filing their triangles in a grid (GridMeshShape); a box on flat ground
// that touches nothing else held up by a small per-body solver after Bullet's (GroundSupport); islands that
// touch nothing skipping the solver (IslandSolver); ground probes only flat ground can answer skipping the
// broadphase.
// Why: a run is 21 cars on a flat oval ringed by walls, each on four corners with two ground probes a step.
// Plain Bullet walks the road's and the walls' triangle trees and solves eight rows a car in its global loop
// every step; answered from the plane and the grids, a step through the facade costs about a third of plain
// Bullet's (bench/physics_step). A car touching another car or a wall is solved by Bullet whole, with its
// ground contacts, so cars shove and tip as Bullet makes them.
//
// This header: world queries and settings, ray casts by layer mask, the layer collision matrix, gravity.
// The world itself steps inside the engine's fixed step (physics/internal/PhysicsSystem).
#include <limits>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Collider;
class Rigidbody;
class Transform;

// Whether a query reports trigger colliders. UseGlobal follows Physics::queriesHitTriggers() (false unless set).
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Vector3 point;
  Vector3 normal;  // unit length, facing the ray's origin side
  float distance = 0;
  Collider* collider = nullptr;
  // The rigid body the hit collider belongs to, or null.
  Rigidbody* rigidbody() const;
  // The rigid body's transform when there is one, else the collider's.
  Transform* transform() const;
};

class Physics {
 public:
  static constexpr int IgnoreRaycastLayer = 1 << 2;
  static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr int AllLayers = ~0;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  // The closest collider on the ray within maxDistance whose object's layer is in layerMask. Rays starting
  // inside a solid shape do not hit that shape.
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit on the ray, nearest first, into `hits` (cleared first; keep it around to avoid allocating).
  static int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits,
                        float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // The layer collision matrix: colliders on layers a and b pass through each other when ignored.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);

  static Vector3 gravity();
  static void SetGravity(Vector3 gravity);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  // Brings the physics world up to date with transforms the game moved since the last step (queries
  // otherwise see the poses of the last step).
  static void SyncTransforms();
};

}  // namespace ovalon
