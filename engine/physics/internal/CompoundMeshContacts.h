#pragma once
// A body made of several colliders, or of one collider away from its centre of mass (every car: its box
// sits above the low centre of mass), is a compound shape, and each step it meets the static meshes it
// is near: the road and the walls. Bullet's own compound algorithm answers those pairs by working out
// each part's pose and bounds twice (once to collide the part, once to check whether its pair should
// go), through a chain of virtual calls. This one gives exactly the same contacts, in the same order,
// from the same part algorithms (ours for a box on a mesh), but works out each part's pose and bounds
// once a step, and the mesh's bounds once for all the parts. Only compounds without their own tree of
// parts (ours never have one) against our static meshes come here; any other pair stays Bullet's.
// Engine-internal: only engine/physics sources include it.
#include "engine/physics/internal/Private.h"

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace ovalon::physics {

// Registers the algorithm with the dispatcher for both orders of compound and triangle mesh.
class CompoundMeshDispatch {
 public:
  CompoundMeshDispatch(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration);
  ~CompoundMeshDispatch();
  CompoundMeshDispatch(const CompoundMeshDispatch&) = delete;
  CompoundMeshDispatch& operator=(const CompoundMeshDispatch&) = delete;

 private:
  struct Functions;
  std::unique_ptr<Functions> m_functions;
};

}  // namespace ovalon::physics
