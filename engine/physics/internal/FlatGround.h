#pragma once
// Static triangle meshes that lie in one horizontal plane of their own frame (a flat road, a car park) are
// answered without walking their triangles one by one: a box resting on one touches it at the corners that
// reach the plane over the mesh, and a ray meets the plane once. A grid over the mesh's footprint says
// whether a point of the plane lies on a triangle, so the ground still ends where the mesh ends (a box that
// runs off the edge falls). Engine-internal: only engine/physics sources include it.
#include "engine/physics/internal/Private.h"

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ovalon::physics {

class FlatGround {
 public:
  // Null when the mesh (vertex x, y, z triples and three indices per triangle) is not flat.
  static std::unique_ptr<FlatGround> Build(const std::vector<btScalar>& xyz, const std::vector<int>& indices);

  // The plane's height in the mesh's frame.
  float height() const { return m_height; }
  // Whether the plane point (x, height, z) of the mesh's frame lies on one of its triangles.
  bool Contains(float x, float z) const;
  // A ray from `from` to `to` (world space) against the mesh in `pose`: the fraction of the way to the
  // hit and the world normal turned towards the ray's start. A ray that starts or ends on the plane
  // does not hit it, as with Bullet's own triangle rays.
  bool Raycast(const btTransform& pose, const btVector3& from, const btVector3& to, btScalar& fraction,
               btVector3& normal) const;

  // The flat ground of a collision shape (a static mesh collider's), or null.
  static const FlatGround* Of(const btCollisionShape* shape);

 private:
  // A triangle in the x-z plane: its first corner, and the inverse of its edge matrix for barycentrics.
  struct Triangle {
    float ax, az;
    float m00, m01, m10, m11;
  };
  // A rectangle of the x-z plane: a triangle's bounds, a grid cell.
  struct Rect {
    float x0, z0, x1, z1;
  };
  struct Footprint;
  struct OutlineEdge;

  // Build's steps, in order.
  // The triangles with an area, and their bounds (degenerate ones are left out).
  void CollectTriangles(const std::vector<btScalar>& xyz, const std::vector<int>& indices, std::vector<Rect>& boxes);
  // The grid over the footprint, cells about square; returns the cell size.
  float LayOutGrid(const Footprint& footprint);
  // Each triangle goes into the cells its bounds touch (count per cell, then fill each cell's run), but only
  // into those it may reach (a long thin triangle's bounds cover many cells it never touches); a cell wholly
  // inside one triangle is marked full and needs no triangle test at all. Both look at the cell grown by a
  // margin wider than the edge slack and the rounding at the grid's far edges, so every answer stays what
  // testing all the box's triangles would give.
  void FileTriangles(const std::vector<Rect>& boxes, float cellSize);
  // The mesh's outline: edges that do not have a triangle on each side. The ground under a cell that no
  // outline edge crosses is either all there or all missing, so a cell whose centre lies on a triangle is
  // wholly ground, however many thin triangles make it up (the middle of a road made of long slivers).
  void MarkCoveredCells(const std::vector<btScalar>& xyz, const std::vector<int>& indices, float grow);

  // The pieces of those steps.
  // The square of grid cell `cell`, grown by `grow` on every side.
  Rect GrownCell(size_t cell, float cellSize, float grow) const;
  // Whether triangle t (bounds `box`) may reach into the cell grown by the filing margin.
  bool Reaches(const Triangle& t, const Rect& box, size_t cell, float cellSize) const;
  // Whether the cell, grown a little, lies wholly inside triangle t.
  bool Covers(const Triangle& t, size_t cell, float cellSize) const;
  // The outline's edges, once each.
  static std::vector<OutlineEdge> OutlineEdges(const std::vector<btScalar>& xyz, const std::vector<int>& indices);
  // Per cell, whether an outline edge passes through its square grown by `grow`.
  std::vector<uint8_t> CrossedCells(const std::vector<OutlineEdge>& outline, float grow) const;
  // Barycentrics of (x, z) in triangle t.
  static void Barycentric(const Triangle& t, float x, float z, float& u, float& v);
  bool InTriangle(const Triangle& t, float x, float z) const;

  float m_height = 0;
  std::vector<Triangle> m_triangles;
  // Cell c holds the triangles m_cellTriangles[m_cellStart[c] .. m_cellStart[c + 1]).
  std::vector<int> m_cellStart;
  std::vector<int> m_cellTriangles;
  std::vector<uint8_t> m_cellFull;  // cells wholly on the mesh
  float m_minX = 0, m_minZ = 0, m_inverseCell = 1;
  int m_columns = 1, m_rows = 1;
  // How far past the grid's far edges a point still counts as in its last column or row, in cells.
  float m_columnLimit = 1, m_rowLimit = 1;
};

}  // namespace ovalon::physics
