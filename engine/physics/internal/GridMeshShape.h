#pragma once
// A static triangle mesh whose triangles are also filed in a grid over its footprint (the x-z plane of its
// own frame). Asking for the triangles that reach into a box visits only the grid cells under the box: a
// car in the middle of the track pays a few lookups for the wall that rings the whole oval, where the
// mesh's tree would be walked down to its leaves every step. Rays still walk the tree. Engine-internal:
// only engine/physics sources include it.
#include "engine/physics/internal/Private.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <vector>

namespace ovalon::physics {

class GridMeshShape final : public btBvhTriangleMeshShape {
 public:
  // `mesh` reads the vertex triples `xyz` and the index triples `indices`; the grid keeps its own copy.
  GridMeshShape(btStridingMeshInterface* mesh, const std::vector<btScalar>& xyz, const std::vector<int>& indices);

  // A triangle with what a box meeting it needs: its corners, unit normal and the unit inward normals of
  // its edges (in the triangle's plane); degenerate ones have a zero normal.
  struct Face {
    btVector3 corner[3];
    btVector3 normal;
    btVector3 inward[3];
  };

  // Every triangle whose bounds overlap the box, once each, with its index in the mesh (part 0).
  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override;
  // The same triangles as faces: visit(const Face&).
  template <class Visit>
  void ForEachFace(const btVector3& aabbMin, const btVector3& aabbMax, Visit&& visit) const {
    Walk(aabbMin, aabbMax, [&](int t) { visit(m_faces[static_cast<size_t>(t)]); });
  }

  // The mesh's bounds in a pose. Every body near the mesh asks for them each step, nearly always in the
  // same pose (the track does not move): the last answer is kept with the pose and margin it was for.
  void getAabb(const btTransform& pose, btVector3& aabbMin, btVector3& aabbMax) const override;
  void setLocalScaling(const btVector3& scaling) override;

  int columns() const { return m_columns; }
  int rows() const { return m_rows; }

 private:
  struct Triangle {
    float lo[3], hi[3];
    int column, row;  // the first grid cell it is filed in
  };
  int ColumnOf(float x) const;
  int RowOf(float z) const;
  // Calls visit(triangle number) for each triangle whose bounds overlap the box, once each.
  template <class Visit>
  void Walk(const btVector3& aabbMin, const btVector3& aabbMax, Visit&& visit) const;

  std::vector<Triangle> m_triangles;
  std::vector<Face> m_faces;
  // Cell c holds the triangles m_cellTriangles[m_cellStart[c] .. m_cellStart[c + 1]).
  std::vector<int> m_cellStart;
  std::vector<int> m_cellTriangles;
  float m_lo[3] = {0, 0, 0}, m_hi[3] = {0, 0, 0};
  float m_inverseCell = 1;
  int m_columns = 1, m_rows = 1;
  // The last bounds asked for: the pose's basis rows and origin, the margin, and the answer.
  mutable btScalar m_boundsPose[12] = {};
  mutable btScalar m_boundsMargin = 0;
  mutable btVector3 m_boundsMin, m_boundsMax;
  mutable bool m_boundsKnown = false;
};

template <class Visit>
inline void GridMeshShape::Walk(const btVector3& aabbMin, const btVector3& aabbMax, Visit&& visit) const {
  const float lo[3] = {static_cast<float>(aabbMin.x()), static_cast<float>(aabbMin.y()), static_cast<float>(aabbMin.z())};
  const float hi[3] = {static_cast<float>(aabbMax.x()), static_cast<float>(aabbMax.y()), static_cast<float>(aabbMax.z())};
  for (int a = 0; a < 3; ++a)
    if (!(lo[a] <= m_hi[a] && hi[a] >= m_lo[a])) return;  // also refuses NaN bounds
  const int c0 = ColumnOf(lo[0]), c1 = ColumnOf(hi[0]), r0 = RowOf(lo[2]), r1 = RowOf(hi[2]);
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c);
      for (int i = m_cellStart[cell]; i < m_cellStart[cell + 1]; ++i) {
        const Triangle& tri = m_triangles[static_cast<size_t>(m_cellTriangles[static_cast<size_t>(i)])];
        // A triangle filed in several of the cells asked about is reported from the first of them only.
        if (std::max(tri.column, c0) != c || std::max(tri.row, r0) != r) continue;
        if (tri.lo[0] > hi[0] || tri.hi[0] < lo[0] || tri.lo[1] > hi[1] || tri.hi[1] < lo[1] ||
            tri.lo[2] > hi[2] || tri.hi[2] < lo[2])
          continue;
        visit(m_cellTriangles[static_cast<size_t>(i)]);
      }
    }
  }
}

}  // namespace ovalon::physics
