#pragma once
// Bullet's side of a physics world and its bodies, made one way for every world: the collision
// configuration, dispatcher, broadphase and constraint solver; Bullet's global contact callbacks (friction
// and bounciness averaged over both sides, contacts on a mesh's triangles smoothed over its inner edges);
// the world's settings; a new body's defaults. The engine's PhysicsWorld puts our own contact code on top
// of these parts; the physics benchmark's plain-Bullet baseline steps them as they are, so that the two
// cannot drift apart.
#include "engine/physics/internal/Private.h"

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace ovalon::physics {

struct BulletWorldParts {
  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
};

// The parts, made in this order; `Solver` is Bullet's sequential-impulse solver or one built on it.
template <class Solver = btSequentialImpulseConstraintSolver>
BulletWorldParts MakeBulletWorldParts() {
  BulletWorldParts parts;
  parts.configuration = std::make_unique<btDefaultCollisionConfiguration>();
  parts.dispatcher = std::make_unique<btCollisionDispatcher>(parts.configuration.get());
  parts.broadphase = std::make_unique<btDbvtBroadphase>();
  parts.solver = std::make_unique<Solver>();
  return parts;
}

// Bullet's global contact callbacks: friction and restitution combined as below, and contacts on the
// triangles of a mesh whose object asks for custom material callbacks corrected by the mesh's edge map.
// They hold for every world in the process.
void InstallContactCallbacks();

// The settings of a world made from the parts: only objects that move have their bounds refreshed each
// step (teleports refresh their own), and the gravity.
void ConfigureWorld(btDiscreteDynamicsWorld& world, const btVector3& gravity);

// A new rigid body's friction, damping and sleeping speeds.
void ApplyBodyDefaults(btRigidBody::btRigidBodyConstructionInfo& info);

// Friction and bounciness of a contact: the average of both sides.
inline btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
inline btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

}  // namespace ovalon::physics
