#pragma once
#include <vector>

#include "engine/physics/Collider.h"

namespace ovalon {

// A triangle mesh in the object's local frame. A static mesh collider (the track) collides as its triangles.
// With `convex` set, or on a rigid body, it collides as the convex hull of its vertices (a rigid body cannot
// carry a hollow triangle mesh). Ray casts see the shape the collider collides as.
class MeshCollider : public Collider {
 public:
  // Three indices per triangle into `vertices`; out-of-range indices make the mesh empty.
  void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
  const std::vector<Vector3>& vertices() const { return m_vertices; }
  const std::vector<int>& triangles() const { return m_triangles; }
  bool convex() const { return m_convex; }
  void SetConvex(bool convex);
  void Describe(ColliderShape& out) const override;

 private:
  std::vector<Vector3> m_vertices;
  std::vector<int> m_triangles;
  bool m_convex = false;
};

}  // namespace ovalon
