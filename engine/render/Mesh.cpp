/*
 * Holds a mesh's vertex streams and one triangle list per submesh, and derives bounds and normals
 * from them. Each edit ends by marking the mesh changed. Triangles are checked against the current
 * vertices, so vertices have to be set before the triangles that use them.
 */
#include "engine/render/Mesh.h"

#include <string>

#include "engine/core/Log.h"

namespace ovalon {

namespace {
template <typename T>
void CopyInto(std::vector<T>& dst, std::span<const T> src) {
  dst.assign(src.begin(), src.end());
}
}  // namespace

void Mesh::SetVertices(std::span<const Vector3> v) {
  CopyInto(m_vertices, v);
  RecalculateBounds();
  Changed();
}
void Mesh::SetNormals(std::span<const Vector3> n) { CopyInto(m_normals, n); Changed(); }
void Mesh::SetUVs(std::span<const Vector2> uv) { CopyInto(m_uv, uv); Changed(); }
void Mesh::SetColors(std::span<const Color> c) { CopyInto(m_colors, c); Changed(); }

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
  static const std::vector<int> none;
  // Returns a reference, so the empty list must outlive the call; hence the static.
  if (submesh < 0 || submesh >= subMeshCount()) return none;
  return m_submeshes[submesh];
}

// All checks run before anything is stored, so a rejected list leaves the mesh as it was. An empty
// list passes and clears the submesh.
bool Mesh::SetTriangles(std::span<const int> indices, int submesh, bool recalculateBounds) {
  if (submesh < 0) return false;
  int n = vertexCount();
  for (int i : indices) {
    if (i < 0 || i >= n) {
      Log::Error("Mesh '" + m_name + "': triangle index " + std::to_string(i) + " outside the " +
                 std::to_string(n) + " vertices");
      return false;
    }
  }
  if (indices.size() % 3 != 0) {
    Log::Error("Mesh '" + m_name + "': triangle index count is not a multiple of 3");
    return false;
  }
  // Grows the list to reach the index: setting submesh 2 on a mesh with one submesh also creates
  // an empty submesh 1.
  if (submesh >= subMeshCount()) m_submeshes.resize(submesh + 1);
  CopyInto(m_submeshes[submesh], indices);
  if (recalculateBounds) RecalculateBounds();
  Changed();
  return true;
}

std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  for (const auto& s : m_submeshes) all.insert(all.end(), s.begin(), s.end());
  return all;
}

void Mesh::SetSubMeshCount(int count) {
  // At least one submesh remains. Shrinking drops the last triangle lists, and growing adds empty
  // ones.
  m_submeshes.resize(count < 1 ? 1 : count);
  Changed();
}

void Mesh::RecalculateBounds() {
  if (m_vertices.empty()) {
    m_bounds = Bounds();
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
  // lies away from it.
  Vector3 mn = m_vertices[0], mx = m_vertices[0];
  for (const Vector3& v : m_vertices) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  m_bounds.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
  m_normals.assign(m_vertices.size(), Vector3::zero());
  for (const auto& s : m_submeshes) {
    for (size_t t = 0; t + 2 < s.size(); t += 3) {
      const Vector3 &a = m_vertices[s[t]], &b = m_vertices[s[t + 1]], &c = m_vertices[s[t + 2]];
      // Left-handed, clockwise front faces: (b - a) x (c - a) points towards the viewer.
      Vector3 n = Vector3::Cross(b - a, c - a);
      // The cross product is left at its full length, twice the triangle's area, so larger
      // triangles weigh more: areas 3 and 1 at a shared vertex count 6 to 2. Normals are brought
      // to unit length after every submesh has been added, which also smooths across submesh
      // borders.
      m_normals[s[t]] += n;
      m_normals[s[t + 1]] += n;
      m_normals[s[t + 2]] += n;
    }
  }
  for (Vector3& n : m_normals) n = n.normalized();
  Changed();
}

void Mesh::Clear() {
  m_vertices.clear();
  m_normals.clear();
  m_uv.clear();
  m_colors.clear();
  // Leaves one empty submesh rather than none, matching the minimum kept by SetSubMeshCount.
  m_submeshes.assign(1, {});
  m_bounds = Bounds();
  Changed();
}

}  // namespace ovalon
