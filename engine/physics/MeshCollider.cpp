/*
 * Holds a mesh's vertices, indices and convex flag, and reports changes through ShapeChanged.
 */
#include "engine/physics/MeshCollider.h"

namespace ovalon {

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
  m_vertices = std::move(vertices);
  m_triangles = std::move(triangles);
  ShapeChanged();
}

void MeshCollider::SetConvex(bool convex) {
  if (m_convex == convex) return;
  m_convex = convex;
  ShapeChanged();
}

void MeshCollider::Describe(ColliderShape& out) const {
  out.kind = ColliderShape::Kind::Mesh;
  // These point into the collider itself, so they must not outlive it.
  out.vertices = &m_vertices;
  out.triangles = &m_triangles;
  out.convex = m_convex;
}

}  // namespace ovalon
