#include "engine/physics/internal/StillTriggers.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <cstddef>
#include <cstring>
#include <new>

namespace ovalon::physics {

namespace {

// A still pair holds at most this many manifolds (ours and Bullet's ball-against-mesh hold one).
constexpr int kMaxManifolds = 2;

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A vector's three lanes, bit for bit (Bullet leaves the fourth unset in places).
bool Same3(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

// Everything a contact point holds but the count of steps it has lived.
bool SamePoint(const btManifoldPoint& a, const btManifoldPoint& b) {
  return Same3(a.m_localPointA, b.m_localPointA) && Same3(a.m_localPointB, b.m_localPointB) &&
         Same3(a.m_positionWorldOnB, b.m_positionWorldOnB) && Same3(a.m_positionWorldOnA, b.m_positionWorldOnA) &&
         Same3(a.m_normalWorldOnB, b.m_normalWorldOnB) && SameBits(a.m_distance1, b.m_distance1) &&
         SameBits(a.m_combinedFriction, b.m_combinedFriction) &&
         SameBits(a.m_combinedRollingFriction, b.m_combinedRollingFriction) &&
         SameBits(a.m_combinedSpinningFriction, b.m_combinedSpinningFriction) &&
         SameBits(a.m_combinedRestitution, b.m_combinedRestitution) && a.m_partId0 == b.m_partId0 &&
         a.m_partId1 == b.m_partId1 && a.m_index0 == b.m_index0 && a.m_index1 == b.m_index1 &&
         a.m_userPersistentData == b.m_userPersistentData && a.m_contactPointFlags == b.m_contactPointFlags &&
         SameBits(a.m_appliedImpulse, b.m_appliedImpulse) && SameBits(a.m_prevRHS, b.m_prevRHS) &&
         SameBits(a.m_appliedImpulseLateral1, b.m_appliedImpulseLateral1) &&
         SameBits(a.m_appliedImpulseLateral2, b.m_appliedImpulseLateral2) &&
         SameBits(a.m_contactMotion1, b.m_contactMotion1) && SameBits(a.m_contactMotion2, b.m_contactMotion2) &&
         SameBits(a.m_contactCFM, b.m_contactCFM) && SameBits(a.m_contactERP, b.m_contactERP) &&
         SameBits(a.m_frictionCFM, b.m_frictionCFM) && Same3(a.m_lateralFrictionDir1, b.m_lateralFrictionDir1) &&
         Same3(a.m_lateralFrictionDir2, b.m_lateralFrictionDir2);
}

// Where the pair stood when it was last collided: both shapes and poses (basis rows and origin), bit for bit,
// and the reach asked for.
struct Stand {
  const btCollisionShape* shapes[2] = {nullptr, nullptr};
  btScalar poses[2][12] = {};
  btScalar reach = 0;

  void Take(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, btScalar closest) {
    shapes[0] = w0->getCollisionShape();
    shapes[1] = w1->getCollisionShape();
    Keep(w0->getWorldTransform(), poses[0]);
    Keep(w1->getWorldTransform(), poses[1]);
    reach = closest;
  }
  bool Holds(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, btScalar closest) const {
    return shapes[0] == w0->getCollisionShape() && shapes[1] == w1->getCollisionShape() &&
           SameBits(reach, closest) && Same(w0->getWorldTransform(), poses[0]) &&
           Same(w1->getWorldTransform(), poses[1]);
  }

 private:
  static constexpr size_t kRow = 3 * sizeof(btScalar);
  static void Keep(const btTransform& t, btScalar* out) {
    for (int r = 0; r < 3; ++r) std::memcpy(out + 3 * r, t.getBasis()[r].m_floats, kRow);
    std::memcpy(out + 9, t.getOrigin().m_floats, kRow);
  }
  static bool Same(const btTransform& t, const btScalar* kept) {
    return std::memcmp(kept + 9, t.getOrigin().m_floats, kRow) == 0 &&
           std::memcmp(kept, t.getBasis()[0].m_floats, kRow) == 0 &&
           std::memcmp(kept + 3, t.getBasis()[1].m_floats, kRow) == 0 &&
           std::memcmp(kept + 6, t.getBasis()[2].m_floats, kRow) == 0;
  }
};

// The contacts as they were before a step's collision (one pair is collided at a time).
struct Before {
  int count[kMaxManifolds];
  btManifoldPoint points[kMaxManifolds][MANIFOLD_CACHE_SIZE];
};
Before g_before;
// Scratch for the pair's manifolds; never freed, so that it outlives Bullet's allocator at exit.
btManifoldArray& Manifolds() {
  static btManifoldArray* manifolds = [] {
    auto* array = new btManifoldArray();
    array->reserve(2 * kMaxManifolds);
    return array;
  }();
  return *manifolds;
}

class StillTriggerAlgorithm final : public btCollisionAlgorithm {
 public:
  StillTriggerAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithm* inner)
      : btCollisionAlgorithm(ci), m_inner(inner) {}
  ~StillTriggerAlgorithm() override {
    m_inner->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(m_inner);
  }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo& info, btManifoldResult* out) override {
    // A pair the solver sees (its contacts carry impulses from step to step) is collided every step.
    if (w0->getCollisionObject()->hasContactResponse() && w1->getCollisionObject()->hasContactResponse()) {
      m_inner->processCollision(w0, w1, info, out);
      return;
    }
    const btScalar reach = out->m_closestPointDistanceThreshold;
    const bool same = m_known && m_stand.Holds(w0, w1, reach);
    if (same && m_still && Untouched()) return;
    // The same place as last step: does colliding it again leave the contacts as they are?
    const bool compare = same && Remember();
    m_inner->processCollision(w0, w1, info, out);
    m_still = compare && Unchanged();
    if (!same) m_stand.Take(w0, w1, reach);
    m_known = true;
  }

  btScalar calculateTimeOfImpact(btCollisionObject* a, btCollisionObject* b, const btDispatcherInfo& info,
                                 btManifoldResult* out) override {
    return m_inner->calculateTimeOfImpact(a, b, info, out);
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override { m_inner->getAllContactManifolds(manifolds); }

 private:
  // Keeps the pair's manifolds and their contacts as they are now; false when there are too many.
  bool Remember() {
    btManifoldArray& manifolds = Manifolds();
    manifolds.resize(0);
    m_inner->getAllContactManifolds(manifolds);
    if (manifolds.size() > kMaxManifolds) return false;
    m_manifoldCount = manifolds.size();
    for (int m = 0; m < m_manifoldCount; ++m) {
      const btPersistentManifold* manifold = manifolds[m];
      m_manifolds[m] = manifold;
      g_before.count[m] = manifold->getNumContacts();
      for (int i = 0; i < g_before.count[m]; ++i) g_before.points[m][i] = manifold->getContactPoint(i);
    }
    return true;
  }

  // After the collision: the same manifolds holding the same contacts as remembered.
  bool Unchanged() {
    btManifoldArray& manifolds = Manifolds();
    manifolds.resize(0);
    m_inner->getAllContactManifolds(manifolds);
    if (manifolds.size() != m_manifoldCount) return false;
    for (int m = 0; m < m_manifoldCount; ++m) {
      const btPersistentManifold* manifold = manifolds[m];
      if (manifold != m_manifolds[m] || manifold->getNumContacts() != g_before.count[m]) return false;
      for (int i = 0; i < g_before.count[m]; ++i)
        if (!SamePoint(manifold->getContactPoint(i), g_before.points[m][i])) return false;
      m_counts[m] = g_before.count[m];
    }
    return true;
  }

  // Nothing has added or taken contacts since (a trigger pair's manifolds are only ever its own).
  bool Untouched() const {
    for (int m = 0; m < m_manifoldCount; ++m)
      if (m_manifolds[m]->getNumContacts() != m_counts[m]) return false;
    return true;
  }

  btCollisionAlgorithm* m_inner;
  Stand m_stand;
  const btPersistentManifold* m_manifolds[kMaxManifolds] = {nullptr, nullptr};
  int m_counts[kMaxManifolds] = {0, 0};
  int m_manifoldCount = 0;
  bool m_known = false;  // m_stand holds the last collision's place
  bool m_still = false;  // the last collision left the contacts as they were
};

// Bullet's collision algorithm pool holds blocks the size of its largest algorithm, its compound-against-
// compound one.
static_assert(sizeof(StillTriggerAlgorithm) <= sizeof(btCompoundCompoundCollisionAlgorithm));

}  // namespace

btCollisionAlgorithm* KeepStillTriggers(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithm* inner) {
  if (!inner) return nullptr;
  (void)Manifolds();  // made as the first pair forms, not in the middle of a step
  void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(StillTriggerAlgorithm));
  return new (memory) StillTriggerAlgorithm(ci, inner);
}

}  // namespace ovalon::physics
