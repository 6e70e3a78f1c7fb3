/*
 * Keeps a box's centre and size, announces each set through ShapeChanged, and copies both out in
 * Describe.
 */
#include "engine/physics/BoxCollider.h"

namespace ovalon {

void BoxCollider::SetCenter(Vector3 center) {
  m_center = center;
  ShapeChanged();
}

void BoxCollider::SetSize(Vector3 size) {
  m_size = size;
  ShapeChanged();
}

void BoxCollider::Describe(ColliderShape& out) const {
  out.kind = ColliderShape::Kind::Box;
  out.center = m_center;
  out.size = m_size;
}

}  // namespace ovalon
