#include "engine/physics/internal/BoxMeshContacts.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/physics/Collider.h"
#include "engine/physics/internal/BulletSetup.h"
#include "engine/physics/internal/FlatGround.h"
#include "engine/physics/internal/GridMeshShape.h"
#include "engine/physics/internal/GroundSupport.h"
#include "engine/physics/internal/StillTriggers.h"

namespace ovalon::physics {

namespace {

// The static mesh a box meets: the triangle mesh of one of our colliders (always a GridMeshShape).
const btBvhTriangleMeshShape* StaticMeshOf(const btCollisionShape* shape) {
  if (!shape || shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE || !shape->getUserPointer()) return nullptr;
  return static_cast<const btBvhTriangleMeshShape*>(shape);
}

class BoxMeshAlgorithm : public btCollisionAlgorithm {
 public:
  BoxMeshAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* w0,
                   const btCollisionObjectWrapper* w1, bool swapped, GroundSupport* support)
      : btCollisionAlgorithm(ci), m_manifold(ci.m_manifold), m_swapped(swapped), m_support(support) {
    if (!m_manifold) {
      m_manifold = m_dispatcher->getNewManifold(w0->getCollisionObject(), w1->getCollisionObject());
      m_ownManifold = true;
    }
  }
  ~BoxMeshAlgorithm() override {
    if (m_ownManifold && m_manifold) m_dispatcher->releaseManifold(m_manifold);
  }

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                        const btDispatcherInfo&, btManifoldResult* out) override {
    if (!m_manifold) return;
    const btCollisionObjectWrapper* boxWrap = m_swapped ? w1 : w0;
    const btCollisionObjectWrapper* meshWrap = m_swapped ? w0 : w1;
    out->setPersistentManifold(m_manifold);
    const btBvhTriangleMeshShape* mesh = StaticMeshOf(meshWrap->getCollisionShape());
    const btCollisionShape* shape = boxWrap->getCollisionShape();
    const btTransform& boxPose = boxWrap->getWorldTransform();
    const int child = boxWrap->m_index;  // the box's index in its body's compound
    const int kind = shape->getShapeType();
    if (!mesh || (kind != BOX_SHAPE_PROXYTYPE && !(kind == SPHERE_SHAPE_PROXYTYPE && FlatGround::Of(mesh)))) {
      m_manifold->clearManifold();
      return;
    }
    if (kind == SPHERE_SHAPE_PROXYTYPE) {
      SphereOnFlat(*FlatGround::Of(mesh), static_cast<const btSphereShape&>(*shape), meshWrap->getWorldTransform(),
                   boxPose, out);
      if (m_ownManifold && m_manifold->getNumContacts()) out->refreshContactPoints();
      return;
    }
    Query q;
    q.out = out;
    q.swapped = m_swapped;
    q.meshPose = meshWrap->getWorldTransform();
    q.boxPose = boxPose;
    q.boxInMesh = q.meshPose.inverseTimes(q.boxPose);
    q.half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    q.threshold = m_manifold->getContactBreakingThreshold();
    for (int i = 0; i < 8; ++i)
      q.corners[i] = q.boxInMesh * btVector3((i & 1) ? q.half.x() : -q.half.x(), (i & 2) ? q.half.y() : -q.half.y(),
                                             (i & 4) ? q.half.z() : -q.half.z());
    if (const FlatGround* ground = FlatGround::Of(mesh)) {
      if (m_support && GroundSupports(boxWrap->getCollisionObject(), meshWrap->getCollisionObject())) {
        // Held up by the ground support: Bullet's solver never sees these corners.
        m_manifold->clearManifold();
        SupportContacts(*ground, q, boxWrap, meshWrap, child);
        return;
      }
      FlatContacts(*ground, q);
    } else {
      btVector3 lo, hi;
      static_cast<const btBoxShape*>(shape)->getAabb(q.boxInMesh, lo, hi);
      const btVector3 reach(q.threshold, q.threshold, q.threshold);
      static_cast<const GridMeshShape*>(mesh)->ForEachFace(lo - reach, hi + reach,
                                                           [&](const GridMeshShape::Face& f) { FaceContacts(f, q); });
    }
    if (m_ownManifold && m_manifold->getNumContacts()) out->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (m_manifold && m_ownManifold) manifolds.push_back(m_manifold);
  }

 private:
  // One step's question, in the mesh's frame unless said otherwise.
  struct Query {
    btManifoldResult* out = nullptr;
    bool swapped = false;
    btTransform meshPose, boxPose, boxInMesh;
    btVector3 half;
    btVector3 corners[8];
    btScalar threshold = 0;

    // A contact with `normal` pointing from the mesh towards the box and `point` on the mesh (both in the
    // mesh's frame), `depth` below zero when they overlap. Bullet wants the point on the pair's second
    // object and the normal pointing from it to the first.
    void Add(const btVector3& normal, const btVector3& point, btScalar depth) const {
      const btVector3 n = meshPose.getBasis() * normal;
      const btVector3 p = meshPose * point;
      if (swapped) out->addContactPoint(-n, p + n * depth, depth);
      else out->addContactPoint(n, p, depth);
    }
  };

  // A flat mesh: the corners that reach its plane over it, with the plane's normal towards the box's
  // centre. Boxes lying flat get their four bottom corners, as a box on a box would.
  static void FlatContacts(const FlatGround& ground, const Query& q) {
    const float h = ground.height();
    const float side = q.boxInMesh.getOrigin().y() >= h ? 1.0f : -1.0f;
    const btVector3 normal(0, side, 0);
    for (const btVector3& c : q.corners) {
      const btScalar distance = side * (c.y() - h);
      if (distance < q.threshold && ground.Contains(c.x(), c.z()))
        q.Add(normal, btVector3(c.x(), h, c.z()), distance);
    }
  }

  // The same corners, handed to the ground support with the pair's friction and bounciness.
  void SupportContacts(const FlatGround& ground, const Query& q, const btCollisionObjectWrapper* boxWrap,
                       const btCollisionObjectWrapper* meshWrap, int child) const {
    const float h = ground.height();
    const float side = q.boxInMesh.getOrigin().y() >= h ? 1.0f : -1.0f;
    GroundContact contact;
    contact.body = const_cast<btRigidBody*>(btRigidBody::upcast(boxWrap->getCollisionObject()));
    contact.ground = meshWrap->getCollisionObject();
    contact.child = child;
    contact.manifold = m_manifold;
    contact.normal = q.meshPose.getBasis() * btVector3(0, side, 0);
    contact.friction = CombinedFriction(contact.body, contact.ground);
    contact.restitution = CombinedRestitution(contact.body, contact.ground);
    for (const btVector3& c : q.corners) {
      const btScalar distance = side * (c.y() - h);
      if (distance >= q.threshold || !ground.Contains(c.x(), c.z())) continue;
      contact.point = q.meshPose * btVector3(c.x(), h, c.z());
      contact.distance = distance;
      m_support->Add(contact);
    }
  }

  // A ball on a flat mesh: the point of the ball nearest the plane, while its centre is over the mesh.
  void SphereOnFlat(const FlatGround& ground, const btSphereShape& sphere, const btTransform& meshPose,
                    const btTransform& spherePose, btManifoldResult* out) const {
    Query q;
    q.out = out;
    q.swapped = m_swapped;
    q.meshPose = meshPose;
    const btVector3 c = meshPose.invXform(spherePose.getOrigin());
    const float h = ground.height();
    const float side = c.y() >= h ? 1.0f : -1.0f;
    const btScalar distance = side * (c.y() - h) - sphere.getRadius();
    if (distance < m_manifold->getContactBreakingThreshold() && ground.Contains(c.x(), c.z()))
      q.Add(btVector3(0, side, 0), btVector3(c.x(), h, c.z()), distance);
  }

  // Any other mesh, triangle by triangle.
  static void FaceContacts(const GridMeshShape::Face& f, const Query& q) {
    const btVector3& n = f.normal;
    if (n.isZero()) return;  // no area
    const btVector3* t = f.corner;
    // Nothing of the box within reach of the triangle's plane: nothing to touch.
    const btScalar centre = n.dot(q.boxInMesh.getOrigin() - t[0]);
    const btMatrix3x3& axes = q.boxInMesh.getBasis();
    const btScalar ax = std::fabs(n.dot(axes.getColumn(0))), ay = std::fabs(n.dot(axes.getColumn(1))),
                   az = std::fabs(n.dot(axes.getColumn(2)));
    // (The box grown by the reach on each axis reaches the plane at most this far.)
    if (std::fabs(centre) > q.half.x() * ax + q.half.y() * ay + q.half.z() * az + q.threshold * (ax + ay + az)) return;
    // A point lies on the triangle (give or take the contact reach, so that a box standing on the floor
    // beside a wall still meets its bottom row) when it is inside all three edges.
    const auto onTriangle = [&](const btVector3& p) {
      for (int e = 0; e < 3; ++e)
        if (f.inward[e].dot(p - t[e]) < -q.threshold) return false;
      return true;
    };
    // The box is pushed out to the side of the plane its centre is on.
    const btVector3 normal = centre >= 0 ? n : -n;
    for (const btVector3& c : q.corners) {
      const btScalar distance = normal.dot(c - t[0]);
      if (distance >= q.threshold) continue;
      const btVector3 onPlane = c - normal * distance;
      if (onTriangle(onPlane)) q.Add(normal, onPlane, distance);
    }
    // The triangle's corners inside the box (where the mesh bulges into a face of the box, between its
    // corners) push it out along the triangle's normal, as far as the box reaches past the corner. Never
    // along a face of the box: a wall's corners entering a box sliding by would catch it.
    btScalar lowest = BT_LARGE_FLOAT;
    for (const btVector3& c : q.corners) lowest = std::min(lowest, normal.dot(c));
    for (int k = 0; k < 3; ++k) {
      const btVector3 p = q.boxInMesh.invXform(t[k]);
      if (std::fabs(p.x()) >= q.half.x() + q.threshold || std::fabs(p.y()) >= q.half.y() + q.threshold ||
          std::fabs(p.z()) >= q.half.z() + q.threshold)
        continue;
      q.Add(normal, t[k], lowest - normal.dot(t[k]));
    }
  }

  btPersistentManifold* m_manifold;
  bool m_ownManifold = false;
  bool m_swapped;
  GroundSupport* m_support;
};

struct BoxMeshCreateFunc : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;
  bool flatOnly = false;  // balls: only flat meshes are answered here
  GroundSupport* support = nullptr;
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* w0,
                                                 const btCollisionObjectWrapper* w1) override {
    const btBvhTriangleMeshShape* mesh = StaticMeshOf((m_swapped ? w0 : w1)->getCollisionShape());
    if (!mesh) return fallback->CreateCollisionAlgorithm(ci, w0, w1);
    btCollisionAlgorithm* algorithm = nullptr;
    if (flatOnly && !FlatGround::Of(mesh)) {
      algorithm = fallback->CreateCollisionAlgorithm(ci, w0, w1);
    } else {
      void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxMeshAlgorithm));
      algorithm = new (memory) BoxMeshAlgorithm(ci, w0, w1, m_swapped, support);
    }
    // A pair of objects of their own (not a part of a body's compound) may be a trigger lying still.
    if (!w0->m_parent && !w1->m_parent) algorithm = KeepStillTriggers(ci, algorithm);
    return algorithm;
  }
};

}  // namespace

struct BoxMeshDispatch::Functions {
  BoxMeshCreateFunc boxFirst, meshFirst, sphereFirst, meshFirstSphere;
};

BoxMeshDispatch::BoxMeshDispatch(btCollisionDispatcher& dispatcher, btCollisionConfiguration& configuration,
                                 GroundSupport* support)
    : m_functions(std::make_unique<Functions>()) {
  m_functions->boxFirst.support = m_functions->meshFirst.support = support;
  m_functions->boxFirst.fallback =
      configuration.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE);
  m_functions->meshFirst.fallback =
      configuration.getCollisionAlgorithmCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
  m_functions->meshFirst.m_swapped = true;
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &m_functions->boxFirst);
  dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &m_functions->meshFirst);
  // Balls (the pickups' triggers) on a flat road.
  Functions& f = *m_functions;
  f.sphereFirst.fallback = configuration.getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE);
  f.meshFirstSphere.fallback =
      configuration.getCollisionAlgorithmCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE);
  f.sphereFirst.flatOnly = f.meshFirstSphere.flatOnly = true;
  f.meshFirstSphere.m_swapped = true;
  dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &f.sphereFirst);
  dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &f.meshFirstSphere);
}

BoxMeshDispatch::~BoxMeshDispatch() = default;

}  // namespace ovalon::physics
