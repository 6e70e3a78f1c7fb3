#include "engine/physics/internal/FlatGround.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/physics/Collider.h"
#include "engine/physics/internal/PhysicsProxies.h"

namespace ovalon::physics {

namespace {

// Vertices this close to the mesh's plane count as lying in it.
constexpr float kFlatTolerance = 1e-3f;
// Barycentric slack, so that a point on the edge between two triangles lies on one of them.
constexpr float kEdgeSlack = 1e-4f;
// A triangle whose edge determinant in the plane (twice its area) is below this has nothing to stand on.
constexpr float kMinDeterminant = 1e-12f;
// About this many triangles per grid cell, and no more cells than this a side.
constexpr float kTrianglesPerCell = 2.0f;
constexpr int kMaxCellsPerSide = 512;
// The grid's footprint is at least this wide and deep (metres), so that a mesh along one axis still has cells.
constexpr float kMinFootprint = 1e-3f;
// Cells are grown by this share of their size wherever triangles and outline edges are tested against them.
constexpr float kCellGrowth = 0.05f;
// Filing a triangle grows the cell by this much more per metre of the triangle's size: its edge slack, 4x over.
constexpr float kReachSlackPerMetre = 4.0f * kEdgeSlack;
constexpr float kReachMinSize = 1.0f;  // metres: a smaller triangle counts as this big for that
// Outline edges' end points are matched after rounding to this many steps a metre (0.1 mm).
constexpr double kOutlineKeyScale = 1e4;
// A point up to this fraction of a cell past the grid's far edges still counts as in its last column or row.
constexpr float kFarEdgeSlack = 1e-3f;

}  // namespace

// The vertices' height range and their footprint in the mesh's frame.
struct FlatGround::Footprint {
  float lowY, highY, minX, maxX, minZ, maxZ;

  static Footprint Of(const std::vector<btScalar>& xyz) {
    const size_t vertexCount = xyz.size() / 3;
    Footprint f{xyz[1], xyz[1], xyz[0], xyz[0], xyz[2], xyz[2]};
    for (size_t i = 0; i < vertexCount; ++i) {
      f.lowY = std::min(f.lowY, static_cast<float>(xyz[3 * i + 1]));
      f.highY = std::max(f.highY, static_cast<float>(xyz[3 * i + 1]));
      f.minX = std::min(f.minX, static_cast<float>(xyz[3 * i]));
      f.maxX = std::max(f.maxX, static_cast<float>(xyz[3 * i]));
      f.minZ = std::min(f.minZ, static_cast<float>(xyz[3 * i + 2]));
      f.maxZ = std::max(f.maxZ, static_cast<float>(xyz[3 * i + 2]));
    }
    return f;
  }
};

// An edge of a triangle, its end points matched by position: a seam of doubled vertices is no outline.
struct FlatGround::OutlineEdge {
  int64_t a[2], b[2];  // end points, rounded to 0.1 mm, a before b
  float side;          // which side of a -> b its triangle lies on
  float ax, az, bx, bz;
};

std::unique_ptr<FlatGround> FlatGround::Build(const std::vector<btScalar>& xyz, const std::vector<int>& indices) {
  if (xyz.size() < 9 || indices.size() < 3) return nullptr;
  const Footprint footprint = Footprint::Of(xyz);
  if (footprint.highY - footprint.lowY > kFlatTolerance) return nullptr;

  auto ground = std::unique_ptr<FlatGround>(new FlatGround());
  ground->m_height = 0.5f * (footprint.lowY + footprint.highY);
  std::vector<Rect> boxes;
  ground->CollectTriangles(xyz, indices, boxes);
  if (ground->m_triangles.empty()) return nullptr;
  const float cell = ground->LayOutGrid(footprint);
  ground->FileTriangles(boxes, cell);
  ground->MarkCoveredCells(xyz, indices, kCellGrowth * cell);
  return ground;
}

void FlatGround::CollectTriangles(const std::vector<btScalar>& xyz, const std::vector<int>& indices,
                                  std::vector<Rect>& boxes) {
  const size_t triangleCount = indices.size() / 3;
  m_triangles.reserve(triangleCount);
  boxes.reserve(triangleCount);
  for (size_t t = 0; t < triangleCount; ++t) {
    const btScalar* a = &xyz[3 * static_cast<size_t>(indices[3 * t])];
    const btScalar* b = &xyz[3 * static_cast<size_t>(indices[3 * t + 1])];
    const btScalar* c = &xyz[3 * static_cast<size_t>(indices[3 * t + 2])];
    const float e1x = b[0] - a[0], e1z = b[2] - a[2], e2x = c[0] - a[0], e2z = c[2] - a[2];
    const float det = e1x * e2z - e2x * e1z;
    if (std::fabs(det) < kMinDeterminant) continue;  // no area: nothing to stand on
    const float inv = 1.0f / det;
    m_triangles.push_back(
        {static_cast<float>(a[0]), static_cast<float>(a[2]), e2z * inv, -e2x * inv, -e1z * inv, e1x * inv});
    boxes.push_back({std::min({a[0], b[0], c[0]}), std::min({a[2], b[2], c[2]}), std::max({a[0], b[0], c[0]}),
                     std::max({a[2], b[2], c[2]})});
  }
}

float FlatGround::LayOutGrid(const Footprint& footprint) {
  const float width = std::max(footprint.maxX - footprint.minX, kMinFootprint);
  const float depth = std::max(footprint.maxZ - footprint.minZ, kMinFootprint);
  const float cells = std::max(1.0f, static_cast<float>(m_triangles.size()) / kTrianglesPerCell);
  const float cell = std::max(std::sqrt(width * depth / cells),
                              std::max(width, depth) / static_cast<float>(kMaxCellsPerSide));
  m_minX = footprint.minX;
  m_minZ = footprint.minZ;
  m_inverseCell = 1.0f / cell;
  m_columns = std::clamp(static_cast<int>(std::ceil(width / cell)), 1, kMaxCellsPerSide);
  m_rows = std::clamp(static_cast<int>(std::ceil(depth / cell)), 1, kMaxCellsPerSide);
  m_columnLimit = static_cast<float>(m_columns) + kFarEdgeSlack;
  m_rowLimit = static_cast<float>(m_rows) + kFarEdgeSlack;
  return cell;
}

void FlatGround::FileTriangles(const std::vector<Rect>& boxes, float cellSize) {
  const auto cellOf = [&](float v, float origin, int count) {
    return std::clamp(static_cast<int>((v - origin) * m_inverseCell), 0, count - 1);
  };
  const size_t cellCount = static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows);
  // Every cell the triangle's box touches, give or take the edge slack.
  const auto forEachCell = [&](const Rect& b, auto&& visit) {
    const int c0 = cellOf(b.x0 - kEdgeSlack, m_minX, m_columns);
    const int c1 = cellOf(b.x1 + kEdgeSlack, m_minX, m_columns);
    const int r0 = cellOf(b.z0 - kEdgeSlack, m_minZ, m_rows);
    const int r1 = cellOf(b.z1 + kEdgeSlack, m_minZ, m_rows);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        visit(static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c));
  };
  m_cellFull.assign(cellCount, 0);
  m_cellStart.assign(cellCount + 1, 0);
  for (size_t t = 0; t < boxes.size(); ++t)
    forEachCell(boxes[t], [&](size_t cell) {
      if (Covers(m_triangles[t], cell, cellSize)) m_cellFull[cell] = 1;
      if (Reaches(m_triangles[t], boxes[t], cell, cellSize)) ++m_cellStart[cell + 1];
    });
  for (size_t i = 0; i < cellCount; ++i) m_cellStart[i + 1] += m_cellStart[i];
  m_cellTriangles.resize(static_cast<size_t>(m_cellStart[cellCount]));
  std::vector<int> cursor(m_cellStart.begin(), m_cellStart.end() - 1);
  for (size_t t = 0; t < boxes.size(); ++t)
    forEachCell(boxes[t], [&](size_t cell) {
      if (Reaches(m_triangles[t], boxes[t], cell, cellSize))
        m_cellTriangles[static_cast<size_t>(cursor[cell]++)] = static_cast<int>(t);
    });
}

FlatGround::Rect FlatGround::GrownCell(size_t index, float cellSize, float grow) const {
  const float c = static_cast<float>(index % static_cast<size_t>(m_columns));
  const float r = static_cast<float>(index / static_cast<size_t>(m_columns));
  return {m_minX + c * cellSize - grow, m_minZ + r * cellSize - grow, m_minX + (c + 1.0f) * cellSize + grow,
          m_minZ + (r + 1.0f) * cellSize + grow};
}

void FlatGround::Barycentric(const Triangle& t, float x, float z, float& u, float& v) {
  const float dx = x - t.ax, dz = z - t.az;
  u = t.m00 * dx + t.m01 * dz;
  v = t.m10 * dx + t.m11 * dz;
}

bool FlatGround::Reaches(const Triangle& t, const Rect& box, size_t cell, float cellSize) const {
  const float grow =
      kCellGrowth * cellSize + kReachSlackPerMetre * std::max({box.x1 - box.x0, box.z1 - box.z0, kReachMinSize});
  const Rect r = GrownCell(cell, cellSize, grow);
  // Separated when all four corners lie beyond one of the triangle's edges (u < 0, v < 0 or u + v > 1);
  // the box test already covers the two axes of the grid.
  const float xs[4] = {r.x0, r.x1, r.x0, r.x1}, zs[4] = {r.z0, r.z0, r.z1, r.z1};
  bool allU = true, allV = true, allW = true;
  for (int k = 0; k < 4; ++k) {
    float u, v;
    Barycentric(t, xs[k], zs[k], u, v);
    allU = allU && u < 0;
    allV = allV && v < 0;
    allW = allW && u + v > 1;
  }
  return !(allU || allV || allW);
}

bool FlatGround::Covers(const Triangle& t, size_t cell, float cellSize) const {
  const Rect r = GrownCell(cell, cellSize, kCellGrowth * cellSize);
  const float xs[4] = {r.x0, r.x1, r.x0, r.x1}, zs[4] = {r.z0, r.z0, r.z1, r.z1};
  for (int k = 0; k < 4; ++k) {
    float u, v;
    Barycentric(t, xs[k], zs[k], u, v);
    if (!(u >= 0 && v >= 0 && u + v <= 1)) return false;
  }
  return true;
}

void FlatGround::MarkCoveredCells(const std::vector<btScalar>& xyz, const std::vector<int>& indices, float grow) {
  const std::vector<uint8_t> crossed = CrossedCells(OutlineEdges(xyz, indices), grow);
  const size_t cells = crossed.size();
  const float cell = 1.0f / m_inverseCell;
  for (size_t c = 0; c < cells; ++c) {
    if (crossed[c] || m_cellFull[c]) continue;
    const float x = m_minX + (static_cast<float>(c % static_cast<size_t>(m_columns)) + 0.5f) * cell;
    const float z = m_minZ + (static_cast<float>(c / static_cast<size_t>(m_columns)) + 0.5f) * cell;
    for (int i = m_cellStart[c]; i < m_cellStart[c + 1]; ++i)
      if (InTriangle(m_triangles[static_cast<size_t>(m_cellTriangles[static_cast<size_t>(i)])], x, z)) {
        m_cellFull[c] = 1;
        break;
      }
  }
}

std::vector<FlatGround::OutlineEdge> FlatGround::OutlineEdges(const std::vector<btScalar>& xyz,
                                                              const std::vector<int>& indices) {
  const auto key = [](btScalar v) {
    return static_cast<int64_t>(std::llround(static_cast<double>(v) * kOutlineKeyScale));
  };
  std::vector<OutlineEdge> edges;
  edges.reserve(indices.size());
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      const btScalar* p = &xyz[3 * static_cast<size_t>(indices[t + static_cast<size_t>(e)])];
      const btScalar* q = &xyz[3 * static_cast<size_t>(indices[t + static_cast<size_t>((e + 1) % 3)])];
      const btScalar* r = &xyz[3 * static_cast<size_t>(indices[t + static_cast<size_t>((e + 2) % 3)])];
      OutlineEdge edge{{key(p[0]), key(p[2])}, {key(q[0]), key(q[2])}, 0, p[0], p[2], q[0], q[2]};
      edge.side = (q[0] - p[0]) * (r[2] - p[2]) - (q[2] - p[2]) * (r[0] - p[0]) >= 0 ? 1.0f : -1.0f;
      if (std::make_pair(edge.b[0], edge.b[1]) < std::make_pair(edge.a[0], edge.a[1])) {
        std::swap(edge.a, edge.b);
        std::swap(edge.ax, edge.bx);
        std::swap(edge.az, edge.bz);
        edge.side = -edge.side;
      }
      edges.push_back(edge);
    }
  }
  const auto same = [](const OutlineEdge& x, const OutlineEdge& y) {
    return x.a[0] == y.a[0] && x.a[1] == y.a[1] && x.b[0] == y.b[0] && x.b[1] == y.b[1];
  };
  std::sort(edges.begin(), edges.end(), [](const OutlineEdge& x, const OutlineEdge& y) {
    return std::tie(x.a[0], x.a[1], x.b[0], x.b[1]) < std::tie(y.a[0], y.a[1], y.b[0], y.b[1]);
  });
  // An inner edge is shared by exactly two triangles, one on each side; every other edge is outline.
  std::vector<OutlineEdge> outline;
  for (size_t i = 0; i < edges.size();) {
    size_t j = i + 1;
    while (j < edges.size() && same(edges[i], edges[j])) ++j;
    const bool inner = j - i == 2 && edges[i].side != edges[i + 1].side;
    if (!inner) outline.push_back(edges[i]);
    i = j;
  }
  return outline;
}

std::vector<uint8_t> FlatGround::CrossedCells(const std::vector<OutlineEdge>& outline, float grow) const {
  const size_t cells = static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows);
  std::vector<uint8_t> crossed(cells, 0);
  const float cell = 1.0f / m_inverseCell;
  const auto cellOf = [&](float v, float origin, int count) {
    return std::clamp(static_cast<int>(std::floor((v - origin) * m_inverseCell)), 0, count - 1);
  };
  for (const OutlineEdge& e : outline) {
    const int c0 = cellOf(std::min(e.ax, e.bx) - grow, m_minX, m_columns);
    const int c1 = cellOf(std::max(e.ax, e.bx) + grow, m_minX, m_columns);
    const int r0 = cellOf(std::min(e.az, e.bz) - grow, m_minZ, m_rows);
    const int r1 = cellOf(std::max(e.az, e.bz) + grow, m_minZ, m_rows);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const float x0 = m_minX + static_cast<float>(c) * cell - grow, x1 = x0 + cell + 2 * grow;
        const float z0 = m_minZ + static_cast<float>(r) * cell - grow, z1 = z0 + cell + 2 * grow;
        // The segment meets the square unless all four corners lie on one side of its line (the box
        // test above already covers the two axes).
        const float dx = e.bx - e.ax, dz = e.bz - e.az;
        const float xs[4] = {x0, x1, x0, x1}, zs[4] = {z0, z0, z1, z1};
        int above = 0, below = 0;
        for (int k = 0; k < 4; ++k) {
          const float w = dx * (zs[k] - e.az) - dz * (xs[k] - e.ax);
          above += w > 0;
          below += w < 0;
        }
        if (above < 4 && below < 4)
          crossed[static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c)] = 1;
      }
  }
  return crossed;
}

bool FlatGround::InTriangle(const Triangle& t, float x, float z) const {
  float u, v;
  Barycentric(t, x, z, u, v);
  return u >= -kEdgeSlack && v >= -kEdgeSlack && u + v <= 1.0f + kEdgeSlack;
}

bool FlatGround::Contains(float x, float z) const {
  const float fx = (x - m_minX) * m_inverseCell, fz = (z - m_minZ) * m_inverseCell;
  if (!(fx >= 0 && fz >= 0 && fx < m_columnLimit && fz < m_rowLimit)) return false;
  const int c = std::min(static_cast<int>(fx), m_columns - 1), r = std::min(static_cast<int>(fz), m_rows - 1);
  const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(m_columns) + static_cast<size_t>(c);
  if (m_cellFull[cell]) return true;
  for (int i = m_cellStart[cell]; i < m_cellStart[cell + 1]; ++i)
    if (InTriangle(m_triangles[static_cast<size_t>(m_cellTriangles[static_cast<size_t>(i)])], x, z)) return true;
  return false;
}

bool FlatGround::Raycast(const btTransform& pose, const btVector3& from, const btVector3& to, btScalar& fraction,
                         btVector3& normal) const {
  const btVector3 a = pose.invXform(from), b = pose.invXform(to);
  const btScalar da = a.y() - m_height, db = b.y() - m_height;
  if (da * db >= 0) return false;
  const btScalar t = da / (da - db);
  const btVector3 p = a.lerp(b, t);
  if (!Contains(p.x(), p.z())) return false;
  fraction = t;
  normal = pose.getBasis().getColumn(1) * (da > 0 ? btScalar(1) : btScalar(-1));
  return true;
}

const FlatGround* FlatGround::Of(const btCollisionShape* shape) {
  if (!shape || shape->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return nullptr;
  const auto* collider = static_cast<const Collider*>(shape->getUserPointer());
  return collider ? collider->proxy().flatGround.get() : nullptr;
}

}  // namespace ovalon::physics
