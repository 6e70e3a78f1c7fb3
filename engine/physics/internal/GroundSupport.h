#pragma once
// Moving boxes resting on flat static ground (the road under every car) are held up here instead of by
// Bullet's contact solver. The box's corners that reach the ground's plane are found by the box-against-
// mesh algorithm each step and handed over; after Bullet has solved every other contact (car against car,
// car against wall), each body's corners are solved together: no sinking (with Bullet's speculative margin,
// error reduction and restitution rules), friction in the ground plane bounded by the normal impulse, and
// deep penetration pushed out by position only. A car on the road is four rows in a tiny per-body loop
// rather than four contact and four friction rows in Bullet's global one, with its manifold upkeep. A body
// that touches anything else in the same step is left to Bullet whole. The touching corners still report
// as contacts (collision enter and exit with the road are unchanged).
// Engine-internal: only engine/physics sources include it.
#include "engine/physics/internal/Private.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <span>
#include <vector>

namespace ovalon::physics {

struct GroundContact {
  btRigidBody* body = nullptr;
  const btCollisionObject* ground = nullptr;
  int child = -1;       // the box's index in the body's compound shape
  btVector3 point;      // on the ground's plane, world space
  btVector3 normal;     // out of the ground towards the box
  btScalar distance = 0;  // of the box's corner above the plane; below zero when it sinks in
  btScalar friction = 0, restitution = 0;
  btScalar impulse = 0;   // normal impulse this step (output of Solve)
  uint32_t order = 0;     // arrival, for a deterministic grouping
  btPersistentManifold* manifold = nullptr;  // the pair's own (empty) manifold
  bool fresh = true;      // found this step (false: kept for a sleeping body)
};

class GroundSupport {
 public:
  GroundSupport();
  // Forgets the last step's contacts of bodies that are awake (before the step's collision detection).
  // A sleeping body is not collided again until it wakes: it keeps lying on the ground it lay on.
  void Clear();
  // The object left the world: contacts that name it go.
  void Forget(const btCollisionObject* object);
  // After the step's collision detection: a body that also touches anything else (another car, a wall) is
  // solved by Bullet with its ground contacts together, so that a shove from the side meets the ground's
  // push in the same iterations (solved one after the other, a car hit from the side would be tipped far
  // more easily). Its corners go into their pairs' manifolds; the rest stay here.
  void HandOverTouching(btDispatcher& dispatcher);
  void Add(GroundContact contact);
  // Solves each body's ground contacts; after Bullet's constraint solver, before integration.
  void Solve(const btContactSolverInfo& info);

  std::span<const GroundContact> contacts() const { return m_contacts; }

 private:
  void SolveBody(GroundContact* contacts, size_t count, const btContactSolverInfo& info);
  template <bool kFree>
  void SolveBodyWith(GroundContact* contacts, size_t count, const btContactSolverInfo& info);

  std::vector<GroundContact> m_contacts;
  std::vector<const btRigidBody*> m_bodies;  // scratch: the bodies met while grouping
  int m_stamp = 0;  // counts steps; marks the bodies that touch something else (their user index 3)
};

// Whether a pair of a box (part of `boxObject`) and static flat ground (`groundObject`) is held up by the
// ground support rather than Bullet's solver: a moving, non-kinematic body and two solid objects.
bool GroundSupports(const btCollisionObject* boxObject, const btCollisionObject* groundObject);

}  // namespace ovalon::physics
