#pragma once
// The Bullet world: configuration, the pair filter (layer matrix, triggers, static and kinematic pairs),
// one fixed step with no substeps, and ray casts. Engine-internal: only engine/physics sources include it.
#include "engine/physics/internal/Private.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/internal/BoxMeshContacts.h"
#include "engine/physics/internal/CompoundMeshContacts.h"
#include "engine/physics/internal/BulletSetup.h"
#include "engine/physics/internal/FlatGround.h"
#include "engine/physics/internal/GroundSupport.h"
#include "engine/physics/internal/PhysicsProxies.h"

namespace ovalon::physics {

// Row i: the layers that collide with layer i.
struct LayerMatrix {
  std::array<uint32_t, 32> rows;
  LayerMatrix() { rows.fill(~0u); }
  uint32_t CollidesWith(uint32_t layers) const {
    uint32_t mask = 0;
    for (int i = 0; i < 32; ++i)
      if (layers & (1u << i)) mask |= rows[static_cast<size_t>(i)];
    return mask;
  }
};

// Whether two tagged objects may touch at all.
bool PairAllowed(const ObjectTag& a, const ObjectTag& b);

// The collider a contact or ray hit names: the child `index` of a compound, else the object's shape.
Collider* ColliderOf(const btCollisionObject* object, int index);

class PhysicsWorld {
 public:
  PhysicsWorld(const LayerMatrix& matrix, Vector3 gravity);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  btDiscreteDynamicsWorld& dynamics();
  btCollisionDispatcher& dispatcher() { return *m_bullet.dispatcher; }
  // The boxes held up by flat ground in the last step.
  const GroundSupport& groundSupport() const { return m_groundSupport; }
  int objectCount() const;

  void AddObject(btCollisionObject* object);
  void RemoveObject(btCollisionObject* object);
  void AddBody(btRigidBody* body);
  void RemoveBody(btRigidBody* body);
  void SetGravity(Vector3 gravity);

  void Step(float dt);

  bool RaycastClosest(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool hitTriggers,
                      RaycastHit& hit) const;
  void RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool hitTriggers,
                  std::vector<RaycastHit>& hits) const;

 private:
  struct Filter;
  class World;
  GroundSupport m_groundSupport;
  BulletWorldParts m_bullet;
  std::unique_ptr<BoxMeshDispatch> m_boxMeshDispatch;
  std::unique_ptr<CompoundMeshDispatch> m_compoundMeshDispatch;
  std::unique_ptr<World> m_world;
  std::unique_ptr<Filter> m_filter;
  // The static flat meshes in the world: closest-hit rays meet them by their plane, not their triangles.
  std::vector<btCollisionObject*> m_flatObjects;
  // The layers of everything else in the world, solids and triggers apart: a closest-hit ray whose mask
  // meets none of them (a car's ground probe over the road) has no need of Bullet's walk down the
  // broadphase. Worked out again after objects come or go and after any object's layer changes.
  void RefreshOtherLayers() const;
  mutable uint32_t m_otherSolidLayers = 0, m_otherTriggerLayers = 0;
  mutable uint64_t m_otherLayersSeen = 0;
  mutable bool m_otherLayersStale = true;
};

// A ray against one shape in a given pose (the single-collider cast).
bool RaycastShape(const btCollisionShape& shape, const btTransform& pose, Collider* collider, Vector3 origin,
                  Vector3 direction, float maxDistance, RaycastHit& hit);

// Ray lengths are clamped to this: Bullet needs a finite end point.
constexpr float kMaxRayLength = 10000.0f;

}  // namespace ovalon::physics
