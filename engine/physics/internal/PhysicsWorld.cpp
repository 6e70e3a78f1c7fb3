#include "engine/physics/internal/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/BulletSetup.h"
#include "engine/physics/internal/IslandSolver.h"

namespace ovalon::physics {

namespace {

const LayerMatrix* g_matrix = nullptr;
// Objects the islands' union-find has room for before it grows.
constexpr int kReservedObjects = 2048;

const ObjectTag* TagOf(const btCollisionObject* object) {
  return static_cast<const ObjectTag*>(object->getUserPointer());
}

// Colliders inside one compound body may sit on different layers: filter each child pair.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
  auto* ca = static_cast<const Collider*>(a->getUserPointer());
  auto* cb = static_cast<const Collider*>(b->getUserPointer());
  if (!ca || !cb || !g_matrix) return true;
  int la = ca->proxy().seenLayer, lb = cb->proxy().seenLayer;
  if (la < 0 || lb < 0) return true;
  return (g_matrix->rows[static_cast<size_t>(la)] >> lb) & 1u;
}

// A ray hit reported by Bullet, resolved to our collider and a world-space normal.
struct ResolvedHit {
  Collider* collider = nullptr;
  btVector3 normal;
  btScalar fraction = 1;
};

bool Resolve(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace, int layerMask, ResolvedHit& out) {
  int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
  Collider* collider = ColliderOf(r.m_collisionObject, index);
  if (!collider) return false;
  // The object's layer as it is now: a layer set since the last step counts at once.
  int layer = collider->gameObject()->layer;
  if (layer < 0 || layer >= 32 || !((static_cast<uint32_t>(layerMask) >> layer) & 1u)) return false;
  out.collider = collider;
  out.fraction = r.m_hitFraction;
  out.normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  return true;
}

// Layers as they are now (a layer set since the last step counts at once); each hit is checked again per
// collider.
uint32_t LiveLayers(const ObjectTag& tag) {
  if (tag.collider) return 1u << (tag.collider->gameObject()->layer & 31);
  uint32_t layers = 0;
  if (tag.body)
    for (const Collider* c : tag.body->proxy().colliders) layers |= 1u << (c->gameObject()->layer & 31);
  return layers;
}

bool ObjectAccepts(const btCollisionObject* object, int layerMask, bool hitTriggers) {
  const ObjectTag* tag = TagOf(object);
  if (!tag || (tag->trigger && !hitTriggers)) return false;
  return (LiveLayers(*tag) & static_cast<uint32_t>(layerMask)) != 0;
}

bool BroadphaseAccepts(const btBroadphaseProxy* proxy, int layerMask, bool hitTriggers) {
  return ObjectAccepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask, hitTriggers);
}

const FlatGround* FlatGroundOf(const btCollisionObject* object) {
  const ObjectTag* tag = TagOf(object);
  return tag && tag->collider ? tag->collider->proxy().flatGround.get() : nullptr;
}

// Rays use Bullet's GJK cast against convex shapes: exact on boxes, and a ray that starts inside a convex
// shape does not hit it.
struct ClosestRay : btCollisionWorld::RayResultCallback {
  int layerMask;
  bool hitTriggers;
  ResolvedHit best;
  ClosestRay(int mask, bool triggers) : layerMask(mask), hitTriggers(triggers) {
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  // Flat meshes are met by their plane afterwards.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return BroadphaseAccepts(proxy, layerMask, hitTriggers) &&
           !FlatGroundOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ResolvedHit hit;
    if (!Resolve(r, normalInWorldSpace, layerMask, hit) || hit.fraction >= m_closestHitFraction)
      return m_closestHitFraction;
    best = hit;
    m_closestHitFraction = hit.fraction;
    m_collisionObject = r.m_collisionObject;
    return hit.fraction;
  }
};

struct AllRays : btCollisionWorld::RayResultCallback {
  int layerMask;
  bool hitTriggers;
  Vector3 origin, direction;
  float length;
  std::vector<RaycastHit>* out;
  AllRays(int mask, bool triggers) : layerMask(mask), hitTriggers(triggers) {
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return BroadphaseAccepts(proxy, layerMask, hitTriggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ResolvedHit hit;
    if (Resolve(r, normalInWorldSpace, layerMask, hit)) {
      RaycastHit h;
      h.collider = hit.collider;
      h.distance = hit.fraction * length;
      h.point = origin + direction * h.distance;
      h.normal = FromBt(hit.normal).normalized();
      // One hit per collider (a mesh reports every triangle it crosses): the nearest.
      auto same = std::find_if(out->begin(), out->end(), [&](const RaycastHit& o) { return o.collider == h.collider; });
      if (same == out->end()) out->push_back(h);
      else if (h.distance < same->distance) *same = h;
      m_collisionObject = r.m_collisionObject;
    }
    return m_closestHitFraction;  // keep going
  }
};

bool PrepareRay(Vector3 origin, Vector3& direction, float& maxDistance, btVector3& from, btVector3& to) {
  direction = direction.normalized();
  if (direction == Vector3::zero() || !(maxDistance > 0)) return false;
  maxDistance = std::min(maxDistance, kMaxRayLength);
  from = ToBt(origin);
  to = ToBt(origin + direction * maxDistance);
  return true;
}

void FillHit(const ResolvedHit& best, Vector3 origin, Vector3 direction, float length, RaycastHit& hit) {
  hit.collider = best.collider;
  hit.distance = best.fraction * length;
  hit.point = origin + direction * hit.distance;
  hit.normal = FromBt(best.normal).normalized();
}

}  // namespace

bool PairAllowed(const ObjectTag& a, const ObjectTag& b) {
  if (a.body && a.body == b.body) return false;  // parts of one body never touch each other
  if (!a.body && !b.body) return false;          // static against static
  if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;  // kinematic against static/kinematic
  return (a.collidesWith & b.layers) != 0 && (b.collidesWith & a.layers) != 0;
}

Collider* ColliderOf(const btCollisionObject* object, int index) {
  const btCollisionShape* shape = object->getCollisionShape();
  if (!shape) return nullptr;
  if (shape->isCompound()) {
    auto* compound = static_cast<const btCompoundShape*>(shape);
    if (index < 0 || index >= compound->getNumChildShapes()) return nullptr;
    shape = compound->getChildShape(index);
  }
  return static_cast<Collider*>(shape->getUserPointer());
}

// A body with no solid collider (a pickup's body, carrying only triggers of its own) touches nothing.
static bool Empty(const btCollisionObject* object) {
  return object->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE;
}

struct PhysicsWorld::Filter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const ObjectTag* a = TagOf(o0);
    const ObjectTag* b = TagOf(o1);
    return a && b && !Empty(o0) && !Empty(o1) && PairAllowed(*a, *b);
  }
};

namespace {

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Whether Bullet's kinematic save would leave the body exactly as it is: it stands where it stood at the
// last save, which found it standing still, with the step and velocities that save gave it.
bool StandsStill(const btRigidBody& body, const BodyProxy& proxy, btScalar timeStep) {
  return proxy.stillKnown && !body.getMotionState() && SameBits(proxy.stillStep, timeStep) &&
         SameBits(body.getWorldTransform(), proxy.stillPose) &&
         SameBits(body.getInterpolationWorldTransform(), proxy.stillPose) &&
         SameBits(body.getLinearVelocity(), proxy.stillLinear) &&
         SameBits(body.getAngularVelocity(), proxy.stillAngular) &&
         SameBits(body.getInterpolationLinearVelocity(), proxy.stillLinear) &&
         SameBits(body.getInterpolationAngularVelocity(), proxy.stillAngular);
}

}  // namespace

// Bullet's world with the ground support in its step: cleared before collision detection, bodies that
// touch anything else handed over to Bullet after it, the rest solved after Bullet's own solver and before
// the bodies move.
class PhysicsWorld::World final : public btDiscreteDynamicsWorld {
 public:
  World(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
        btCollisionConfiguration* configuration, GroundSupport& support)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), m_support(support) {}

  // Standalone colliders (static solids and triggers) move only when the game moves them, and every such
  // move refreshes their bounds at once: each step refreshes the bounds of bodies that have something to
  // collide with. (Triggers stay awake, so Bullet's own loop would recompute each of theirs every step.)
  void updateAabbs() override {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* object = m_collisionObjects[i];
      if (!object->isStaticObject() && !Empty(object) && (m_forceUpdateAllAabbs || object->isActive()))
        updateSingleAabb(object);
    }
  }

  // Bullet works out each body's pose at the end of the step here, only to see whether it moves far
  // enough for a swept contact; no body of ours asks for those, so only what it resets stays.
  void createPredictiveContacts(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
        btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
        return;
      }
    }
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1);
  }

  // Bullet works out each awake kinematic body's velocities from its last pose to this one. A body that
  // stands where it stood, with the velocities that standing still gave it last time, would get the same
  // again bit for bit: it is left as it is (the coins on the track stand still).
  void saveKinematicState(btScalar timeStep) override {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
      if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
      const ObjectTag* tag = TagOf(body);
      BodyProxy* proxy = tag && tag->body ? &tag->body->proxy() : nullptr;
      if (proxy && StandsStill(*body, *proxy, timeStep)) continue;
      const bool still = timeStep != 0 && !body->getMotionState() &&
                         SameBits(body->getWorldTransform(), body->getInterpolationWorldTransform());
      body->saveKinematicState(timeStep);
      if (!proxy) continue;
      proxy->stillKnown = still;
      if (!still) continue;
      proxy->stillPose = body->getWorldTransform();
      proxy->stillLinear = body->getLinearVelocity();
      proxy->stillAngular = body->getAngularVelocity();
      proxy->stillStep = timeStep;
    }
  }

  void performDiscreteCollisionDetection() override {
    m_support.Clear();
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    m_support.HandOverTouching(*getDispatcher());
  }

 protected:
  void solveConstraints(btContactSolverInfo& info) override {
    if (getNumConstraints() > 0) {
      btDiscreteDynamicsWorld::solveConstraints(info);  // joints: Bullet's own batching
    } else {
      m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
      m_batches.Begin(*m_constraintSolver, info, *getDispatcher(), getDebugDrawer());
      m_islandManager->buildAndProcessIslands(getDispatcher(), this, &m_batches);
      m_batches.Flush();
      m_constraintSolver->allSolved(info, getDebugDrawer());
    }
    m_support.Solve(info);
  }

 private:
  GroundSupport& m_support;
  IslandBatches m_batches;
};

PhysicsWorld::PhysicsWorld(const LayerMatrix& matrix, Vector3 gravity) {
  (void)BulletMemoryInstalled();
  g_matrix = &matrix;
  gCompoundChildShapePairCallback = &ChildPairAllowed;
  gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
  InstallContactCallbacks();

  // Bullet's parts as every world has them, with our solver's pools reserved; boxes meet static meshes
  // through our own algorithms.
  m_bullet = MakeBulletWorldParts<ContactSolver>();
  m_boxMeshDispatch =
      std::make_unique<BoxMeshDispatch>(*m_bullet.dispatcher, *m_bullet.configuration, &m_groundSupport);
  m_compoundMeshDispatch = std::make_unique<CompoundMeshDispatch>(*m_bullet.dispatcher, *m_bullet.configuration);
  m_world = std::make_unique<World>(m_bullet.dispatcher.get(), m_bullet.broadphase.get(), m_bullet.solver.get(),
                                    m_bullet.configuration.get(), m_groundSupport);
  m_filter = std::make_unique<Filter>();
  m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
  // The islands' union-find sized for a busy world up front (it grows with the count of objects).
  m_world->getSimulationIslandManager()->getUnionFind().allocate(kReservedObjects);
  ConfigureWorld(*m_world, ToBt(gravity));
}

PhysicsWorld::~PhysicsWorld() {
  // Objects belong to their colliders and bodies, which remove themselves first.
  for (int i = m_world->getNumCollisionObjects() - 1; i >= 0; --i)
    m_world->removeCollisionObject(m_world->getCollisionObjectArray()[i]);
}

btDiscreteDynamicsWorld& PhysicsWorld::dynamics() { return *m_world; }

int PhysicsWorld::objectCount() const { return m_world->getNumCollisionObjects(); }

void PhysicsWorld::AddObject(btCollisionObject* object) {
  m_otherLayersStale = true;
  m_world->addCollisionObject(object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  if (FlatGroundOf(object)) m_flatObjects.push_back(object);
}

void PhysicsWorld::RemoveObject(btCollisionObject* object) {
  m_otherLayersStale = true;
  m_world->removeCollisionObject(object);
  m_groundSupport.Forget(object);
  auto it = std::find(m_flatObjects.begin(), m_flatObjects.end(), object);
  if (it != m_flatObjects.end()) m_flatObjects.erase(it);
}

void PhysicsWorld::AddBody(btRigidBody* body) {
  m_otherLayersStale = true;
  m_world->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::RemoveBody(btRigidBody* body) {
  m_otherLayersStale = true;
  m_world->removeRigidBody(body);
  m_groundSupport.Forget(body);
}

void PhysicsWorld::SetGravity(Vector3 gravity) { m_world->setGravity(ToBt(gravity)); }

void PhysicsWorld::Step(float dt) { m_world->stepSimulation(dt, 0, dt); }

bool PhysicsWorld::RaycastClosest(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                  bool hitTriggers, RaycastHit& hit) const {
  btVector3 from, to;
  if (!PrepareRay(origin, direction, maxDistance, from, to)) return false;
  ClosestRay callback(layerMask, hitTriggers);
  if (m_otherLayersStale || m_otherLayersSeen != ObjectLayer::changes()) RefreshOtherLayers();
  const uint32_t others = m_otherSolidLayers | (hitTriggers ? m_otherTriggerLayers : 0u);
  if (others & static_cast<uint32_t>(layerMask)) m_world->rayTest(from, to, callback);
  for (const btCollisionObject* object : m_flatObjects) {
    if (!ObjectAccepts(object, layerMask, hitTriggers)) continue;
    btScalar fraction;
    btVector3 normal;
    if (!FlatGroundOf(object)->Raycast(object->getWorldTransform(), from, to, fraction, normal) ||
        fraction >= callback.m_closestHitFraction)
      continue;
    callback.best = ResolvedHit{TagOf(object)->collider, normal, fraction};
    callback.m_closestHitFraction = fraction;
  }
  if (!callback.best.collider) return false;
  FillHit(callback.best, origin, direction, maxDistance, hit);
  return true;
}

void PhysicsWorld::RefreshOtherLayers() const {
  m_otherSolidLayers = m_otherTriggerLayers = 0;
  const btCollisionObjectArray& objects = m_world->getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    const btCollisionObject* object = objects[i];
    const ObjectTag* tag = TagOf(object);
    if (!tag || FlatGroundOf(object)) continue;
    (tag->trigger ? m_otherTriggerLayers : m_otherSolidLayers) |= LiveLayers(*tag);
  }
  m_otherLayersSeen = ObjectLayer::changes();
  m_otherLayersStale = false;
}

void PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                              bool hitTriggers, std::vector<RaycastHit>& hits) const {
  hits.clear();
  btVector3 from, to;
  if (!PrepareRay(origin, direction, maxDistance, from, to)) return;
  AllRays callback(layerMask, hitTriggers);
  callback.origin = origin;
  callback.direction = direction;
  callback.length = maxDistance;
  callback.out = &hits;
  m_world->rayTest(from, to, callback);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance != b.distance ? a.distance < b.distance
                                    : a.collider->instanceId() < b.collider->instanceId();
  });
}

bool RaycastShape(const btCollisionShape& shape, const btTransform& pose, Collider* collider, Vector3 origin,
                  Vector3 direction, float maxDistance, RaycastHit& hit) {
  btVector3 from, to;
  if (!PrepareRay(origin, direction, maxDistance, from, to)) return false;
  btCollisionObject object;
  object.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  object.setWorldTransform(pose);
  struct One : btCollisionWorld::RayResultCallback {
    ResolvedHit best;
    Collider* collider = nullptr;
    One() { m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
      best.collider = collider;
      best.fraction = r.m_hitFraction;
      best.normal = normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      return r.m_hitFraction;
    }
  } callback;
  callback.collider = collider;
  btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
  btCollisionWorld::rayTestSingle(fromT, toT, &object, &shape, pose, callback);
  if (!callback.best.collider) return false;
  FillHit(callback.best, origin, direction, maxDistance, hit);
  return true;
}

}  // namespace ovalon::physics
