/*
 * Builds the Bullet shape behind each collider and the Bullet body behind each rigid body.
 * BuildShape bakes the transform's scale into the shape, so every pose handed to Bullet is only a
 * position and a rotation. It also leaves volume, unit inertia and mass centre in the proxy, from
 * which a body's mass distribution is computed. RelativePose places a collider in its body's frame
 * in those same unscaled terms.
 */
#include "engine/physics/internal/PhysicsProxies.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/BulletSetup.h"
#include "engine/physics/internal/GridMeshShape.h"
#include "engine/physics/internal/MassProperties.h"

namespace ovalon::physics {

namespace {
constexpr float kPi = 3.14159265358979f;
// Bullet keeps a margin around convex shapes; boxes carry it inside their extents, and a thin box's margin
// is at most this share of its smallest half extent.
constexpr float kBoxMargin = 0.04f;
constexpr float kBoxMarginShare = 0.5f;
constexpr float kHullMargin = 0.01f;

// Takes whole triangles only, with each index inside the vertex list. At least one valid index
// means at least one vertex, which BuildShape relies on when it reads vertex 0.
bool ValidMesh(const ColliderShape& d) {
  if (!d.vertices || !d.triangles || d.triangles->size() < 3 || d.triangles->size() % 3 != 0) return false;
  int n = static_cast<int>(d.vertices->size());
  return std::all_of(d.triangles->begin(), d.triangles->end(), [n](int i) { return i >= 0 && i < n; });
}
}  // namespace

ColliderProxy::~ColliderProxy() = default;

void ColliderProxy::BuildShape(bool asHull) {
  (void)BulletMemoryInstalled();
  ColliderShape d;
  owner->Describe(d);
  Vector3 scale = owner->transform()->lossyScale();
  Vector3 s = Abs(scale);
  // The centre keeps the sign of the scale while sizes drop it: scale (-2, 1, 1) takes centre (1,
  // 0, 0) to (-2, 0, 0) and a unit box to 2 x 1 x 1.
  scaledCenter = Vector3::Scale(scale, d.center);
  massCenter = Vector3::zero();
  // The order matters: a mesh shape points at the interface and the edge map, and the interface
  // points into the vertex and index arrays, so the shape goes first and the arrays last.
  shape.reset();
  meshEdges.reset();
  flatGround.reset();
  meshInterface.reset();
  meshVertices.clear();
  meshIndices.clear();
  volume = 0;
  unitInertia = Vector3::one();

  switch (d.kind) {
    case ColliderShape::Kind::Box: {
      Vector3 size = Abs(Vector3::Scale(s, d.size));
      Vector3 half = size * 0.5f;
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      float smallest = std::min(half.x, std::min(half.y, half.z));
      // A smallest half extent of 0.05 gives a margin of 0.025, while one of 1 is held at 0.04.
      box->setMargin(std::clamp(kBoxMarginShare * smallest, 0.0f, kBoxMargin));
      shape = std::move(box);
      volume = size.x * size.y * size.z;
      unitInertia = BoxUnitInertia(size);
      break;
    }
    case ColliderShape::Kind::Sphere: {
      // A sphere cannot be stretched, so the largest axis scale sets its radius.
      float r = std::fabs(d.radius) * std::max(s.x, std::max(s.y, s.z));
      shape = std::make_unique<btSphereShape>(r);
      volume = 4.0f / 3.0f * kPi * r * r * r;
      unitInertia = SphereUnitInertia(r);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      if (!ValidMesh(d)) {
        // The volume stays 0, so this collider adds nothing to its body's mass.
        shape = std::make_unique<btEmptyShape>();
        break;
      }
      // The scale is baked into the vertices (a negative scale mirrors them).
      meshVertices.reserve(d.vertices->size() * 3);
      Vector3 lo = Vector3::Scale(scale, (*d.vertices)[0]), hi = lo;
      for (Vector3 v : *d.vertices) {
        Vector3 p = Vector3::Scale(scale, v);
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
        meshVertices.push_back(p.x);
        meshVertices.push_back(p.y);
        meshVertices.push_back(p.z);
      }
      if (asHull || d.convex) {
        auto hull = std::make_unique<btConvexHullShape>(meshVertices.data(), static_cast<int>(d.vertices->size()),
                                                        static_cast<int>(3 * sizeof(btScalar)));
        hull->setMargin(kHullMargin);
        // The hull caches its bounds with the margin included, so they are worked out again once
        // the margin has changed.
        hull->recalcLocalAabb();
        shape = std::move(hull);
        // Mass as the hull's bounding box.
        Vector3 size = hi - lo;
        volume = size.x * size.y * size.z;
        unitInertia = BoxUnitInertia(size);
        massCenter = (lo + hi) * 0.5f;
      } else {
        // Bullet reads these arrays in place, so they must not be resized while the shape lives.
        meshIndices.assign(d.triangles->begin(), d.triangles->end());
        meshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(meshIndices.size() / 3), meshIndices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(d.vertices->size()), meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        auto mesh = std::make_unique<GridMeshShape>(meshInterface.get(), meshVertices, meshIndices);
        // Boxes sliding over the mesh would catch on the edges between its triangles; the edge map lets
        // contacts there take the surface's normal.
        meshEdges = std::make_unique<btTriangleInfoMap>();
        btGenerateInternalEdgeInfo(mesh.get(), meshEdges.get());
        flatGround = FlatGround::Build(meshVertices, meshIndices);
        shape = std::move(mesh);
      }
      break;
    }
  }
  shape->setUserPointer(owner);
  builtScale = scale;
  builtAsHull = asHull;
  shapeDirty = false;
}

btTransform ColliderProxy::LeafWorldTransform() const {
  const Transform* t = owner->transform();
  Quaternion rotation = t->rotation();
  return ToBt(t->position() + rotation * scaledCenter, rotation);
}

BodyProxy::BodyProxy(Rigidbody& o) : owner(&o) {
  (void)BulletMemoryInstalled();
  // The mass and inertia are placeholders until RebuildBody applies the real ones. There is no
  // motion state: PhysicsSystem copies the poses itself.
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &emptyShape, btVector3(1, 1, 1));
  ApplyBodyDefaults(info);
  body = std::make_unique<btRigidBody>(info);
  body->setUserPointer(&tag);
  tag.body = &o;
  colliders.reserve(4);
}

BodyProxy::~BodyProxy() = default;

void RelativePose(const Transform* t, const Transform* ancestor, Vector3& position, Quaternion& rotation) {
  position = Vector3::zero();
  rotation = Quaternion::identity();
  if (t == ancestor) return;
  position = t->localPosition();
  rotation = t->localRotation();
  // Climbs from the parent towards the ancestor, applying each level's scale, rotation and offset
  // in turn. The ancestor's own pose is left out.
  for (const Transform* cur = t->parent(); cur && cur != ancestor; cur = cur->parent()) {
    position = cur->localPosition() + cur->localRotation() * Vector3::Scale(cur->localScale(), position);
    rotation = cur->localRotation() * rotation;
  }
  // A child at local (1, 0, 0) under an ancestor scaled by 2 comes out at (2, 0, 0), so the
  // ancestor's position and rotation alone lead to its world pose.
  position = Vector3::Scale(ancestor->lossyScale(), position);
}

}  // namespace ovalon::physics
