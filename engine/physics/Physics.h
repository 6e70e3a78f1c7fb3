#pragma once
// World queries and settings of the physics layer: ray casts by layer mask, the layer collision matrix,
// gravity. The world itself steps inside the engine's fixed step (see PhysicsSystem).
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
