#include "engine/physics/internal/BulletSetup.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <utility>

namespace ovalon::physics {

namespace {

// A body's friction until its first collider gives it one.
constexpr float kBodyFriction = 0.6f;
// A body falls asleep once its speed (m/s) and turning speed (rad/s) stay below these for Bullet's sleep time.
constexpr float kSleepingSpeed = 0.1f;
constexpr float kSleepingTurnSpeed = 0.1f;

// Contacts on a triangle of a mesh are corrected with the mesh's edge map. Bullet's utility expects the
// triangle on the point's B side; a point with the mesh on side A is turned round for the call.
void TurnRound(btManifoldPoint& cp) {
  std::swap(cp.m_localPointA, cp.m_localPointB);
  std::swap(cp.m_positionWorldOnA, cp.m_positionWorldOnB);
  cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
}

bool SmoothMeshEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                     const btCollisionObjectWrapper* w1, int part1, int index1) {
  if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
    btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
  } else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
    TurnRound(cp);
    btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
    TurnRound(cp);
  }
  return true;
}

}  // namespace

void InstallContactCallbacks() {
  gCalculateCombinedFrictionCallback = &CombinedFriction;
  gCalculateCombinedRestitutionCallback = &CombinedRestitution;
  gContactAddedCallback = &SmoothMeshEdges;
}

void ConfigureWorld(btDiscreteDynamicsWorld& world, const btVector3& gravity) {
  world.setForceUpdateAllAabbs(false);
  world.setGravity(gravity);
}

void ApplyBodyDefaults(btRigidBody::btRigidBodyConstructionInfo& info) {
  info.m_friction = kBodyFriction;
  info.m_linearDamping = 0;  // drag is applied by the physics system
  info.m_angularDamping = 0;
  info.m_linearSleepingThreshold = kSleepingSpeed;
  info.m_angularSleepingThreshold = kSleepingTurnSpeed;
}

}  // namespace ovalon::physics
