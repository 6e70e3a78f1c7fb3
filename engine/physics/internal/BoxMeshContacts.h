#pragma once
// Boxes against static triangle meshes, answered by faces instead of Bullet's general convex-against-
// triangle search. On a flat mesh (FlatGround) the contacts are the box's corners that reach the plane over
// the mesh. On any other mesh, for each triangle near the box: the box's corners that reach the triangle's
// plane over the triangle, and the triangle's corners that lie inside the box, all with the triangle's
// normal (never along a face of the box, so that a box sliding along a wall does not catch on its corners). Edge-against-edge contacts are left out: a box meets a wall or a
// floor by a corner or a face long before two edges cross. Balls on a flat mesh touch it at their lowest
// point while their centre is over it; on other meshes they keep Bullet's own algorithm. Engine-internal: only engine/physics sources
// include it.
#include "engine/physics/internal/Private.h"

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace ovalon::physics {

class GroundSupport;

// Makes a dispatcher collide boxes with static meshes by faces while it lives (it must outlive the
// dispatcher's pairs); meshes that belong to no collider keep Bullet's own algorithm. With a ground support,
// moving bodies' boxes on flat meshes go to it instead of to Bullet's manifolds.
class BoxMeshDispatch {
 public:
  BoxMeshDispatch(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration,
                  GroundSupport* support = nullptr);
  ~BoxMeshDispatch();
  BoxMeshDispatch(const BoxMeshDispatch&) = delete;
  BoxMeshDispatch& operator=(const BoxMeshDispatch&) = delete;

 private:
  struct Functions;
  std::unique_ptr<Functions> m_functions;
};

}  // namespace ovalon::physics
