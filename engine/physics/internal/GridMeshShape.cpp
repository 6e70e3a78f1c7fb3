/*
 * Builds a uniform grid over the x-z footprint of a triangle mesh and answers box queries from it
 * in place of the base class's tree. The constructor copies each triangle twice, as float bounds
 * for filtering and as a face for contact work, sizes the cells from those bounds and then files
 * the triangle numbers cell by cell. Queries go through Walk, which uses the same ColumnOf and
 * RowOf as the filing, so a box and a triangle that overlap share a cell. World bounds are cached
 * separately from the grid.
 */
#include "engine/physics/internal/GridMeshShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ovalon::physics {

namespace {

// Cells are about this many times as wide as a triangle's extent on average, and no more than so many a side.
constexpr float kCellPerTriangle = 2.0f;
// Caps the grid at 256 * 256 = 65,536 cells, however small the triangles are.
constexpr int kMaxCellsPerSide = 256;
// The grid's footprint and its cells are at least this wide and deep (metres).
constexpr float kMinExtent = 1e-3f;
// A triangle whose edges' cross product (twice its area) is shorter than this has no normal: nothing touches it.
constexpr btScalar kMinDoubleArea = btScalar(1e-8);

}  // namespace

GridMeshShape::GridMeshShape(btStridingMeshInterface* mesh, const std::vector<btScalar>& xyz,
                             const std::vector<int>& indices)
    : btBvhTriangleMeshShape(mesh, true, true) {
  const size_t count = indices.size() / 3;
  m_triangles.reserve(count);
  double extentSum = 0;
  for (size_t t = 0; t < count; ++t) {
    Face face;
    for (int k = 0; k < 3; ++k) {
      const btScalar* v = &xyz[3 * static_cast<size_t>(indices[3 * t + static_cast<size_t>(k)])];
      face.corner[k].setValue(v[0], v[1], v[2]);
    }
    Triangle tri{};
    for (int a = 0; a < 3; ++a) {
      tri.lo[a] = static_cast<float>(std::min({face.corner[0][a], face.corner[1][a], face.corner[2][a]}));
      tri.hi[a] = static_cast<float>(std::max({face.corner[0][a], face.corner[1][a], face.corner[2][a]}));
    }
    // Only x and z count towards the cell size: the grid is flat, so a tall, thin wall triangle
    // may still have a small extent.
    extentSum += std::max(tri.hi[0] - tri.lo[0], tri.hi[2] - tri.lo[2]);
    m_triangles.push_back(tri);
    face.normal = (face.corner[1] - face.corner[0]).cross(face.corner[2] - face.corner[0]);
    const btScalar area = face.normal.length();
    if (area < kMinDoubleArea) {
      face.normal.setZero();
      for (btVector3& in : face.inward) in.setZero();
    } else {
      face.normal /= area;
      // Normal cross edge points into the triangle whatever its winding. With corners (0,0,0),
      // (0,0,1), (1,0,0) the normal is +y, and edge 0 along +z gives +x, towards the third corner.
      for (int e = 0; e < 3; ++e)
        face.inward[e] = face.normal.cross(face.corner[(e + 1) % 3] - face.corner[e]).normalized();
    }
    m_faces.push_back(face);
  }
  if (m_triangles.empty()) {
    // Two zeros describe the default one-by-one grid with an empty cell, so Walk can still read a
    // start and an end.
    m_cellStart.assign(2, 0);
    return;
  }
  for (int a = 0; a < 3; ++a) {
    m_lo[a] = m_triangles[0].lo[a];
    m_hi[a] = m_triangles[0].hi[a];
  }
  for (const Triangle& tri : m_triangles)
    for (int a = 0; a < 3; ++a) {
      m_lo[a] = std::min(m_lo[a], tri.lo[a]);
      m_hi[a] = std::max(m_hi[a], tri.hi[a]);
    }
  const float width = std::max(m_hi[0] - m_lo[0], kMinExtent), depth = std::max(m_hi[2] - m_lo[2], kMinExtent);
  const float average = static_cast<float>(extentSum / static_cast<double>(m_triangles.size()));
  // A mesh 100 m by 50 m with triangles averaging 0.1 m would want 0.2 m cells, but 100 / 256 =
  // 0.39 m wins, giving 256 columns and 128 rows.
  const float cell =
      std::max({kCellPerTriangle * average, width / kMaxCellsPerSide, depth / kMaxCellsPerSide, kMinExtent});
  m_inverseCell = 1.0f / cell;
  m_columns = std::clamp(static_cast<int>(std::ceil(width / cell)), 1, kMaxCellsPerSide);
  m_rows = std::clamp(static_cast<int>(std::ceil(depth / cell)), 1, kMaxCellsPerSide);

  // Each triangle is filed in every cell its bounds cover: count per cell, then fill each cell's run.
  const size_t cells = static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows);
  // Counts are stored one slot late so that the running sum turns them into starts: cells holding
  // 2, 0 and 3 triangles give 0, 2, 0, 3 and then 0, 2, 2, 5.
  m_cellStart.assign(cells + 1, 0);
  const auto forEachCell = [&](const Triangle& tri, auto&& visit) {
    for (int r = tri.row, r1 = RowOf(tri.hi[2]); r <= r1; ++r)
      for (int c = tri.column, c1 = ColumnOf(tri.hi[0]); c <= c1; ++c)
        visit(static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c));
  };
  for (Triangle& tri : m_triangles) {
    // The first cell must be set before forEachCell runs, which starts from it; Walk also needs it
    // to report a triangle once.
    tri.column = ColumnOf(tri.lo[0]);
    tri.row = RowOf(tri.lo[2]);
    forEachCell(tri, [&](size_t c) { ++m_cellStart[c + 1]; });
  }
  for (size_t c = 0; c < cells; ++c) m_cellStart[c + 1] += m_cellStart[c];
  m_cellTriangles.resize(static_cast<size_t>(m_cellStart[cells]));
  // Filling advances a copy, because m_cellStart must keep the starts for queries.
  std::vector<int> cursor(m_cellStart.begin(), m_cellStart.end() - 1);
  for (size_t t = 0; t < m_triangles.size(); ++t)
    forEachCell(m_triangles[t], [&](size_t c) { m_cellTriangles[static_cast<size_t>(cursor[c]++)] = static_cast<int>(t); });
}

void GridMeshShape::getAabb(const btTransform& pose, btVector3& aabbMin, btVector3& aabbMax) const {
  btScalar key[12];
  for (int r = 0; r < 3; ++r) std::memcpy(key + 3 * r, pose.getBasis()[r].m_floats, 3 * sizeof(btScalar));
  std::memcpy(key + 9, pose.getOrigin().m_floats, 3 * sizeof(btScalar));
  const btScalar margin = getMargin();
  // Compared bit by bit: a pose differing only in the sign of a zero merely costs a recomputation.
  if (!m_boundsKnown || std::memcmp(key, m_boundsPose, sizeof(key)) != 0 ||
      std::memcmp(&margin, &m_boundsMargin, sizeof(margin)) != 0) {
    btBvhTriangleMeshShape::getAabb(pose, m_boundsMin, m_boundsMax);
    std::memcpy(m_boundsPose, key, sizeof(key));
    m_boundsMargin = margin;
    m_boundsKnown = true;
  }
  aabbMin = m_boundsMin;
  aabbMax = m_boundsMax;
}

void GridMeshShape::setLocalScaling(const btVector3& scaling) {
  // Scaling is not part of the cached key, so the kept bounds must be dropped here.
  m_boundsKnown = false;
  btBvhTriangleMeshShape::setLocalScaling(scaling);
}

int GridMeshShape::ColumnOf(float x) const {
  // Positions outside the grid go to the edge cells. With 0.5 m cells from 0 and 10 columns, x =
  // 1.2 gives column 2, while x = 5.0, the far edge, gives 10 and is pulled back to 9.
  const float f = (x - m_lo[0]) * m_inverseCell;
  return f <= 0 ? 0 : std::min(static_cast<int>(f), m_columns - 1);
}

int GridMeshShape::RowOf(float z) const {
  const float f = (z - m_lo[2]) * m_inverseCell;
  return f <= 0 ? 0 : std::min(static_cast<int>(f), m_rows - 1);
}

void GridMeshShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                        const btVector3& aabbMax) const {
  Walk(aabbMin, aabbMax, [&](int t) {
    // A copy: the callback's triangle is not const.
    btVector3 corners[3] = {m_faces[static_cast<size_t>(t)].corner[0], m_faces[static_cast<size_t>(t)].corner[1],
                            m_faces[static_cast<size_t>(t)].corner[2]};
    callback->processTriangle(corners, 0, t);
  });
}

}  // namespace ovalon::physics
