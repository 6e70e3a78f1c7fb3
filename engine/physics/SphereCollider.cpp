/*
 * Holds a sphere's centre and radius, reports each change through ShapeChanged, and copies both
 * values unscaled into a ColliderShape.
 */
#include "engine/physics/SphereCollider.h"

namespace ovalon {

void SphereCollider::SetCenter(Vector3 center) {
  m_center = center;
  ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  m_radius = radius;
  ShapeChanged();
}

void SphereCollider::Describe(ColliderShape& out) const {
  out.kind = ColliderShape::Kind::Sphere;
  out.center = m_center;
  out.radius = m_radius;
}

}  // namespace ovalon
