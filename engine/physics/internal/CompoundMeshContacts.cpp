/*
 * Collides a compound body with a collider's static triangle mesh, one child shape at a time. The
 * create functions, registered for both orders of the pair, build a CompoundMeshAlgorithm that
 * keeps a child algorithm for each part near the mesh. On each call it rebuilds the parts if the
 * compound's revision has changed, refreshes the old contacts, collides the parts within reach,
 * then frees those that have left. Compounds with a child tree, and meshes without a user pointer,
 * go to the fallback algorithm.
 */
#include "engine/physics/internal/CompoundMeshContacts.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btAabbUtil2.h>

#include <new>

namespace ovalon::physics {

namespace {

// One of our static meshes (a collider's triangle mesh carries its collider as user pointer).
bool IsStaticMesh(const btCollisionShape* shape) {
  return shape && shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE && shape->getUserPointer();
}

// m_parts runs parallel to the compound's children: entry i is the algorithm for child i, or null
// once that child has been found away from the mesh. This class owns those algorithms and returns
// their memory to the dispatcher.
class CompoundMeshAlgorithm final : public btCollisionAlgorithm {
 public:
  CompoundMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                        const btCollisionObjectWrapper* w1, bool swapped)
      : btCollisionAlgorithm(ci), m_swapped(swapped), m_sharedManifold(ci.m_manifold) {
    const btCompoundShape& compound = CompoundOf(swapped ? w1 : w0);
    // Noted together with the parts, so that processCollision can tell when they no longer match
    // the compound's children.
    m_revision = compound.getUpdateRevision();
    MakeParts(w0, w1);
  }
  ~CompoundMeshAlgorithm() override { DropParts(); }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo& info, btManifoldResult* out) override {
    const btCollisionObjectWrapper* compoundWrap = m_swapped ? w1 : w0;
    const btCollisionObjectWrapper* meshWrap = m_swapped ? w0 : w1;
    const btCompoundShape& compound = CompoundOf(compoundWrap);
    // The body's colliders changed: every part starts again.
    if (compound.getUpdateRevision() != m_revision) {
      // Drop comes before make: MakeParts overwrites the pointers, and going from three colliders
      // to two would cut off the third entry with its algorithm still alive.
      DropParts();
      MakeParts(w0, w1);
      m_revision = compound.getUpdateRevision();
    }
    const int parts = m_parts.size();
    if (parts == 0) return;

    // Last step's contacts follow the bodies to where they are now.
    for (int i = 0; i < parts; ++i) {
      if (!m_parts[i]) continue;
      m_manifolds.resize(0);
      m_parts[i]->getAllContactManifolds(m_manifolds);
      for (int m = 0; m < m_manifolds.size(); ++m) {
        if (!m_manifolds[m]->getNumContacts()) continue;
        out->setPersistentManifold(m_manifolds[m]);
        out->refreshContactPoints();
        out->setPersistentManifold(nullptr);
      }
    }
    m_manifolds.resize(0);

    const btTransform& bodyPose = compoundWrap->getWorldTransform();
    const btScalar reach = out->m_closestPointDistanceThreshold;
    const btVector3 extend(reach, reach, reach);
    btVector3 meshMin, meshMax;
    meshWrap->getCollisionShape()->getAabb(meshWrap->getWorldTransform(), meshMin, meshMax);
    for (int i = 0; i < parts; ++i) {
      const btCollisionShape* part = compound.getChildShape(i);
      const btTransform pose = bodyPose * compound.getChildTransform(i);
      btVector3 partMin, partMax;
      part->getAabb(pose, partMin, partMax);
      // Tested without the reach, unlike the collision test below. With a reach of 0.1, a part
      // ending at x = 1 and a mesh starting at x = 1.05 are collided but count as apart, so the
      // last loop lets go of an algorithm kept for that part.
      m_overlapping[i] = TestAabbAgainstAabb2(partMin, partMax, meshMin, meshMax);
      if ((!gCompoundChildShapePairCallback || gCompoundChildShapePairCallback(meshWrap->getCollisionShape(), part)) &&
          TestAabbAgainstAabb2(partMin - extend, partMax + extend, meshMin, meshMax))
        CollidePart(compoundWrap, meshWrap, part, pose, i, info, out);
    }
    // A part whose bounds have left the mesh's lets its pair go, once every part has collided.
    for (int i = 0; i < parts; ++i) {
      if (m_overlapping[i] || !m_parts[i]) continue;
      // The memory came from the dispatcher, so the destructor is run by hand and the block handed
      // back. The null makes CollidePart create a new algorithm if the part returns.
      m_parts[i]->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(m_parts[i]);
      m_parts[i] = nullptr;
    }
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;  // the world steps without continuous collision
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    for (int i = 0; i < m_parts.size(); ++i)
      if (m_parts[i]) m_parts[i]->getAllContactManifolds(manifolds);
  }

 private:
  static const btCompoundShape& CompoundOf(const btCollisionObjectWrapper* wrap) {
    return *static_cast<const btCompoundShape*>(wrap->getCollisionShape());
  }

  // Each part's algorithm, made as the pair forms (and again when the body's colliders change).
  void MakeParts(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1) {
    const btCollisionObjectWrapper* compoundWrap = m_swapped ? w1 : w0;
    const btCollisionObjectWrapper* meshWrap = m_swapped ? w0 : w1;
    const btCompoundShape& compound = CompoundOf(compoundWrap);
    const int parts = compound.getNumChildShapes();
    m_parts.resize(parts);
    m_overlapping.resize(parts);
    for (int i = 0; i < parts; ++i) {
      // (The part's pose is not looked at when its algorithm is made.)
      btCollisionObjectWrapper partWrap(compoundWrap, compound.getChildShape(i), compoundWrap->getCollisionObject(),
                                        compoundWrap->getWorldTransform(), -1, i);
      // The part goes first whatever the pair's order, so the lookup is for part against mesh; a
      // box ends up in BoxMeshCreateFunc where a BoxMeshDispatch is registered. partWrap dies with
      // this pass of the loop, so the algorithm must not keep its address.
      m_parts[i] = m_dispatcher->findAlgorithm(&partWrap, meshWrap, m_sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
    }
  }

  // Leaves the freed pointers in m_parts, so call it only from the destructor or straight before
  // MakeParts, which overwrites every entry.
  void DropParts() {
    for (int i = 0; i < m_parts.size(); ++i) {
      if (!m_parts[i]) continue;
      m_parts[i]->~btCollisionAlgorithm();
      m_dispatcher->freeCollisionAlgorithm(m_parts[i]);
    }
  }

  // One part against the mesh, the part standing in for the body on its side of the result.
  void CollidePart(const btCollisionObjectWrapper* compoundWrap, const btCollisionObjectWrapper* meshWrap,
                   const btCollisionShape* part, const btTransform& pose, int index, const btDispatcherInfo& info,
                   btManifoldResult* out) {
    btCollisionObjectWrapper partWrap(compoundWrap, part, compoundWrap->getCollisionObject(), pose, -1, index);
    btCollisionAlgorithm* algorithm = nullptr;
    if (out->m_closestPointDistanceThreshold > 0) {
      algorithm = m_dispatcher->findAlgorithm(&partWrap, meshWrap, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    } else {
      if (!m_parts[index])
        m_parts[index] = m_dispatcher->findAlgorithm(&partWrap, meshWrap, m_sharedManifold, BT_CONTACT_POINT_ALGORITHMS);
      algorithm = m_parts[index];
    }
    // Asks the result itself which side holds the body, so the right wrapper is replaced whatever
    // m_swapped says.
    const bool first = out->getBody0Internal() == compoundWrap->getCollisionObject();
    // Put back after the call: partWrap is a local, and the result would otherwise still point at
    // it once this method returns.
    const btCollisionObjectWrapper* kept = first ? out->getBody0Wrap() : out->getBody1Wrap();
    if (first) {
      out->setBody0Wrap(&partWrap);
      out->setShapeIdentifiersA(-1, index);
    } else {
      out->setBody1Wrap(&partWrap);
      out->setShapeIdentifiersB(-1, index);
    }
    algorithm->processCollision(&partWrap, meshWrap, info, out);
    if (first) out->setBody0Wrap(kept);
    else out->setBody1Wrap(kept);
  }

  btAlignedObjectArray<btCollisionAlgorithm*> m_parts;
  btManifoldArray m_manifolds;             // scratch
  btAlignedObjectArray<bool> m_overlapping;  // scratch: each part's bounds meet the mesh's this step
  bool m_swapped;
  // Comes from the construction info and may be null; it is handed to the parts' algorithms and
  // never released here.
  btPersistentManifold* m_sharedManifold;
  int m_revision = 0;
};

// Bullet's collision algorithm pool holds blocks the size of its largest algorithm, its compound one among them.
static_assert(sizeof(CompoundMeshAlgorithm) <= sizeof(btCompoundCollisionAlgorithm));

struct CompoundMeshCreateFunc : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override {
    const btCollisionObjectWrapper* compoundWrap = m_swapped ? w1 : w0;
    const btCollisionObjectWrapper* meshWrap = m_swapped ? w0 : w1;
    const auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
    // The algorithm above walks through all the children in turn and makes no use of a tree, so
    // compounds that have one stay with the fallback.
    if (compound->getDynamicAabbTree() || !IsStaticMesh(meshWrap->getCollisionShape()))
      return fallback->CreateCollisionAlgorithm(ci, w0, w1);
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CompoundMeshAlgorithm));
    return new (memory) CompoundMeshAlgorithm(ci, w0, w1, m_swapped);
  }
};

}  // namespace

struct CompoundMeshDispatch::Functions {
  CompoundMeshCreateFunc compoundFirst, meshFirst;
};

CompoundMeshDispatch::CompoundMeshDispatch(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration)
    : m_functions(std::make_unique<Functions>()) {
  Functions& f = *m_functions;
  // Asked of the configuration and not of the dispatcher, so the registrations below cannot turn a
  // fallback into a call to itself.
  f.compoundFirst.fallback =
      configuration.getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE);
  f.meshFirst.fallback =
      configuration.getCollisionAlgorithmCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE);
  f.meshFirst.m_swapped = true;
  // The dispatcher stores these addresses without owning them, so this object must outlive the
  // last pair formed through them.
  dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &f.compoundFirst);
  dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &f.meshFirst);
}

// Defined here, where Functions is complete, because the unique_ptr needs the full type to delete
// it.
CompoundMeshDispatch::~CompoundMeshDispatch() = default;

}  // namespace ovalon::physics
