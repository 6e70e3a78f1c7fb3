#pragma once
// Triangle meshes: positions, optional normals, UVs and vertex colours, and one or more submeshes of
// triangle indices. Every change bumps version() so the window's GPU copy follows.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Mesh {
 public:
  Mesh() : m_submeshes(1) {}
  explicit Mesh(std::string name) : m_name(std::move(name)), m_submeshes(1) {}

  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

  // The setters copy into the mesh's own storage (no allocation once it is large enough). Setting the
  // vertices (or triangles) recalculates the bounds.
  const std::vector<Vector3>& vertices() const { return m_vertices; }
  void SetVertices(std::span<const Vector3> v);
  const std::vector<Vector3>& normals() const { return m_normals; }
  void SetNormals(std::span<const Vector3> n);
  const std::vector<Vector2>& uv() const { return m_uv; }
  void SetUVs(std::span<const Vector2> uv);
  // Empty means white.
  const std::vector<Color>& colors() const { return m_colors; }
  void SetColors(std::span<const Color> c);
  int vertexCount() const { return static_cast<int>(m_vertices.size()); }

  // Indices of submesh `submesh` (three per triangle). Setting a submesh past the count grows the count.
  // Indices outside the vertex list are refused (logged, submesh left unchanged).
  const std::vector<int>& GetTriangles(int submesh = 0) const;
  bool SetTriangles(std::span<const int> indices, int submesh = 0, bool recalculateBounds = true);
  // Every submesh's indices, in submesh order.
  std::vector<int> triangles() const;
  int subMeshCount() const { return static_cast<int>(m_submeshes.size()); }
  void SetSubMeshCount(int count);

  const Bounds& bounds() const { return m_bounds; }
  void SetBounds(const Bounds& b) { m_bounds = b; }
  void RecalculateBounds();
  // Smooth normals: the area-weighted face normals around each vertex (clockwise faces point at the viewer).
  void RecalculateNormals();
  // The mesh changes often (the window keeps a streaming buffer for it).
  void MarkDynamic() { m_dynamic = true; }
  bool isDynamic() const { return m_dynamic; }
  // Removes all vertex data and triangles (keeps the name and the dynamic flag).
  void Clear();

  uint64_t version() const { return m_version; }

 private:
  void Changed() { ++m_version; }

  std::string m_name;
  std::vector<Vector3> m_vertices;
  std::vector<Vector3> m_normals;
  std::vector<Vector2> m_uv;
  std::vector<Color> m_colors;
  std::vector<std::vector<int>> m_submeshes;
  Bounds m_bounds;
  bool m_dynamic = false;
  uint64_t m_version = 1;
};

}  // namespace ovalon
