#pragma once
// A static triangle mesh whose triangles are also filed in a grid over its footprint (the x-z plane of its
// own frame). Asking for the triangles that reach into a box visits only the grid cells under the box: a
// car in the middle of the track pays a few lookups for the wall that rings the whole oval, where the
// mesh's tree would be walked down to its leaves every step. Rays still walk the tree. Engine-internal:
// only engine/physics sources include it.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace ovalon::physics {

class GridMeshShape final : public btBvhTriangleMeshShape {
 public:
  // `mesh` reads the vertex triples `xyz` and the index triples `indices`; the grid keeps its own copy.
  GridMeshShape(btStridingMeshInterface* mesh, const std::vector<btScalar>& xyz, const std::vector<int>& indices);

  // Every triangle whose bounds overlap the box, once each, with its index in the mesh (part 0).
  void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                           const btVector3& aabbMax) const override;

  int columns() const { return m_columns; }
  int rows() const { return m_rows; }

 private:
  struct Triangle {
    float corner[3][3];
    float lo[3], hi[3];
    int column, row;  // the first grid cell it is filed in
    int index;        // its number in the mesh
  };
  int ColumnOf(float x) const;
  int RowOf(float z) const;

  std::vector<Triangle> m_triangles;
  // Cell c holds the triangles m_cellTriangles[m_cellStart[c] .. m_cellStart[c + 1]).
  std::vector<int> m_cellStart;
  std::vector<int> m_cellTriangles;
  float m_lo[3] = {0, 0, 0}, m_hi[3] = {0, 0, 0};
  float m_inverseCell = 1;
  int m_columns = 1, m_rows = 1;
};

}  // namespace ovalon::physics
