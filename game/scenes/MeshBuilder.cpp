/*
 * Generates ovals, strips and simple solids as arrays of positions, normals, texture coordinates
 * and triangle indices. The shape functions add vertices and pass their triangles through
 * AddTriangle, which settles the winding from the direction the face should look, so corner order
 * matters little to them. The ring shapes measure length along the ellipse to keep the texture's
 * scale even and its seam closed. Larger shapes are joined with Append, and ToMesh hands the
 * arrays to the engine. Segment counts are not checked: they must be at least 1, and 3 for a
 * closed shape to have area.
 */
#include "game/scenes/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/math/Mathf.h"
#include "engine/render/Mesh.h"

namespace ovalon {

namespace {

constexpr float kTwoPi = 2.0f * Mathf::PI;

// Length of the middle ring between the columns, and the scale that makes the v pattern close.
std::vector<float> ArcLengths(OvalRing a, OvalRing b, const std::vector<float>& thetas) {
  // The middle ring stands for both edges, so the two vertices of a column share one v. Lengths
  // are sums of straight chords, matching the flat segments that are drawn.
  OvalRing mid{(a.xRadius + b.xRadius) / 2, (a.zRadius + b.zRadius) / 2};
  std::vector<float> s(thetas.size(), 0.0f);
  for (size_t i = 1; i < thetas.size(); ++i)
    s[i] = s[i - 1] + (mid.Point(thetas[i]) - mid.Point(thetas[i - 1])).magnitude();
  return s;
}

// Returns texture repeats per metre. A closed ring gets a whole number of repeats, at least 1, so
// that its end meets its start: 103 m at 10 m each gives 10 repeats, a scale of 10/103 and v = 10
// at the seam. A zero or negative input gives 0, which holds the coordinate constant instead of
// dividing by zero.
float ClosingScale(float length, float vMetres, bool closed) {
  if (vMetres <= 0 || length <= 0) return 0;
  if (!closed) return 1.0f / vMetres;
  float repeats = std::max(1.0f, std::round(length / vMetres));
  return repeats / length;
}

// Both ends are included, giving segments + 1 angles. A full turn thus has two columns in the same
// place, and the seam can carry v = 0 on one and the final v on the other.
std::vector<float> Thetas(float from, float to, int segments) {
  std::vector<float> t(static_cast<size_t>(segments) + 1);
  for (int i = 0; i <= segments; ++i) t[static_cast<size_t>(i)] = from + (to - from) * static_cast<float>(i) / segments;
  return t;
}

}  // namespace

int MeshData::AddVertex(Vector3 position, Vector3 normal, Vector2 texcoord) {
  vertices.push_back(position);
  normals.push_back(normal);
  uv.push_back(texcoord);
  return vertexCount() - 1;
}

// Only the direction of facing matters, not its length. For (0,0,0), (1,0,0), (0,0,1) with facing
// up, the cross product is (0,-1,0) and the dot product -1, so b and c are swapped. A dot product
// of 0 keeps the given order.
void MeshData::AddTriangle(int a, int b, int c, Vector3 facing) {
  Vector3 pa = vertices[static_cast<size_t>(a)], pb = vertices[static_cast<size_t>(b)],
          pc = vertices[static_cast<size_t>(c)];
  // Clockwise seen from the front: the cross product of the first two edges points at the viewer.
  if (Vector3::Dot(Vector3::Cross(pb - pa, pc - pa), facing) < 0) std::swap(b, c);
  triangles.insert(triangles.end(), {a, b, c});
}

// The corners must go round the outline, because the quad is split from a to c. Its four vertices
// are its own and share one normal, which keeps the edges between quads sharp.
void MeshData::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 facing, Vector2 uvA, Vector2 uvB,
                       Vector2 uvC, Vector2 uvD) {
  Vector3 n = facing.normalized();
  int ia = AddVertex(a, n, uvA), ib = AddVertex(b, n, uvB), ic = AddVertex(c, n, uvC), id = AddVertex(d, n, uvD);
  AddTriangle(ia, ib, ic, facing);
  AddTriangle(ia, ic, id, facing);
}

void MeshData::Append(const MeshData& other) {
  // Taken before the insertions, since the other mesh's indices count from its own 0: with 8
  // vertices here, its triangle 0, 1, 2 becomes 8, 9, 10. The argument must not be this same
  // object, whose arrays grow while they are read.
  const int base = vertexCount();
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  uv.insert(uv.end(), other.uv.begin(), other.uv.end());
  for (int i : other.triangles) triangles.push_back(base + i);
}

std::shared_ptr<Mesh> MeshData::ToMesh(std::string name) const {
  auto mesh = std::make_shared<Mesh>(std::move(name));
  mesh->SetVertices(vertices);
  mesh->SetNormals(normals);
  mesh->SetUVs(uv);
  mesh->SetTriangles(triangles);
  return mesh;
}

// theta is the ellipse's parameter, not the direction of the point from the centre. With unequal
// radii, equal steps of theta give segments of unequal length, which is why ArcLengths measures
// them.
Vector3 OvalRing::Point(float theta, float y) const {
  return {xRadius * std::cos(theta), y, zRadius * std::sin(theta)};
}

// The normal of an ellipse is not its radial direction. With radii 100 and 50 at 45 degrees the
// point lies along (0.894, 0.447), but the normal is (0.447, 0.894). Both radii must be non-zero.
Vector3 OvalRing::Outward(float theta) const {
  return Vector3{std::cos(theta) / xRadius, 0, std::sin(theta) / zRadius}.normalized();
}

namespace MeshBuilder {

MeshData BandArc(OvalRing inner, OvalRing outer, float fromTheta, float toTheta, int segments, float y,
                 float uInner, float uOuter, float vMetres) {
  MeshData m;
  const std::vector<float> thetas = Thetas(fromTheta, toTheta, segments);
  const std::vector<float> s = ArcLengths(inner, outer, thetas);
  // Only a sweep of plus one full turn counts as closed; the tolerance absorbs float rounding.
  const bool closed = std::fabs(toTheta - fromTheta - kTwoPi) < 1e-4f;
  const float vScale = ClosingScale(s.back(), vMetres, closed);
  const Vector3 up = Vector3::up();
  for (size_t i = 0; i < thetas.size(); ++i) {
    const float v = s[i] * vScale;
    m.AddVertex(inner.Point(thetas[i], y), up, {uInner, v});
    m.AddVertex(outer.Point(thetas[i], y), up, {uOuter, v});
  }
  for (int i = 0; i < segments; ++i) {
    // Even indices lie on the inner ring and odd ones on the outer: segment 3 starts at 6 and 7
    // and ends at 8 and 9.
    int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    m.AddTriangle(a, c, b, up);
    m.AddTriangle(b, c, d, up);
  }
  return m;
}

MeshData Band(OvalRing inner, OvalRing outer, int segments, float y, float uInner, float uOuter, float vMetres) {
  return BandArc(inner, outer, 0, kTwoPi, segments, y, uInner, uOuter, vMetres);
}

MeshData FineBand(OvalRing inner, OvalRing outer, int segments, int rings, float y) {
  MeshData m;
  rings = std::max(1, rings);
  for (int k = 0; k < rings; ++k) {
    const float a = static_cast<float>(k) / rings, b = static_cast<float>(k + 1) / rings;
    auto at = [&](float t) {
      return OvalRing{Mathf::LerpUnclamped(inner.xRadius, outer.xRadius, t),
                      Mathf::LerpUnclamped(inner.zRadius, outer.zRadius, t)};
    };
    // Neighbouring strips share no vertices, but the end fraction of one is computed just like the
    // start of the next, so their edges coincide. 4 rings of 100 segments make 4 * 2 * 101 = 808
    // vertices.
    OvalRing from = at(a), to = at(b);
    m.Append(Band(from, to, segments, y, 0, 1, 10));
  }
  return m;
}

// Here the length runs along u, scaled by vMetres, and v goes from 0 at y0 to 1 at y1. The
// segments on both sides of a column share its normals, which shades the curve smoothly.
MeshData RingFace(OvalRing ring, int segments, float y0, float y1, bool inward, float fromTheta, float toTheta,
                  float vMetres) {
  MeshData m;
  const std::vector<float> thetas = Thetas(fromTheta, toTheta, segments);
  const std::vector<float> s = ArcLengths(ring, ring, thetas);
  const bool closed = std::fabs(toTheta - fromTheta - kTwoPi) < 1e-4f;
  const float uScale = ClosingScale(s.back(), vMetres, closed);
  for (size_t i = 0; i < thetas.size(); ++i) {
    Vector3 n = ring.Outward(thetas[i]) * (inward ? -1.0f : 1.0f);
    m.AddVertex(ring.Point(thetas[i], y0), n, {s[i] * uScale, 0});
    m.AddVertex(ring.Point(thetas[i], y1), n, {s[i] * uScale, 1});
  }
  for (int i = 0; i < segments; ++i) {
    int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    float mid = (thetas[static_cast<size_t>(i)] + thetas[static_cast<size_t>(i) + 1]) / 2;
    Vector3 facing = ring.Outward(mid) * (inward ? -1.0f : 1.0f);
    m.AddTriangle(a, b, c, facing);
    m.AddTriangle(b, d, c, facing);
  }
  return m;
}

MeshData Wall(OvalRing inner, float thickness, float height, int segments, float uMetres) {
  OvalRing outer = inner.Grown(thickness);
  MeshData m = RingFace(inner, segments, 0, height, true, 0, kTwoPi, uMetres);
  m.Append(RingFace(outer, segments, 0, height, false, 0, kTwoPi, uMetres));
  // The top, with the stripe's colour from the top of the wall texture.
  MeshData top = Band(inner, outer, segments, height, 0, 0, uMetres);
  // Band leaves the length in v, while the wall's faces carry it in u, so it is moved over and v
  // is pinned to one row.
  for (Vector2& t : top.uv) t = {t.y, 0.98f};
  m.Append(top);
  return m;
}

MeshData Disc(OvalRing ring, int segments, float y, float uvMetres) {
  MeshData m;
  const Vector3 up = Vector3::up();
  const int centre = m.AddVertex({0, y, 0}, up, {0, 0});
  for (int i = 0; i < segments; ++i) {
    Vector3 p = ring.Point(kTwoPi * static_cast<float>(i) / segments, y);
    m.AddVertex(p, up, {p.x / uvMetres, p.z / uvMetres});
  }
  // Texture coordinates come from x and z, so the rim needs no doubled seam column and simply
  // wraps: with 8 segments the last triangle joins vertices 8 and 1.
  for (int i = 0; i < segments; ++i) m.AddTriangle(centre, 1 + i, 1 + (i + 1) % segments, up);
  return m;
}

MeshData CrossStrip(OvalRing inner, OvalRing outer, float theta, float width, float y) {
  MeshData m;
  // Along the track: the tangent of the middle ring at theta.
  OvalRing mid{(inner.xRadius + outer.xRadius) / 2, (inner.zRadius + outer.zRadius) / 2};
  // The derivative of Point on the middle ring. Both ends are shifted by the same half vector, so
  // the strip does not fan out towards the outer ring.
  Vector3 tangent = Vector3{-mid.xRadius * std::sin(theta), 0, mid.zRadius * std::cos(theta)}.normalized();
  Vector3 half = tangent * (width / 2);
  Vector3 a = inner.Point(theta, y), b = outer.Point(theta, y);
  m.AddQuad(a - half, b - half, b + half, a + half, Vector3::up(), {0, 0}, {1, 0}, {1, 1}, {0, 1});
  return m;
}

MeshData Box(Vector3 c, Vector3 size) {
  MeshData m;
  Vector3 h = size * 0.5f;
  // The factors are -1 or 1. Each face adds its own corners, 24 vertices in all, because a shared
  // corner could not hold three normals. On the four upright faces the first edge goes up, so v
  // runs from bottom to top.
  auto corner = [&](float sx, float sy, float sz) { return Vector3{c.x + sx * h.x, c.y + sy * h.y, c.z + sz * h.z}; };
  const Vector2 u0{0, 0}, u1{1, 0}, u2{1, 1}, u3{0, 1};
  m.AddQuad(corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1), Vector3::right(), u0, u3, u2, u1);
  m.AddQuad(corner(-1, -1, 1), corner(-1, 1, 1), corner(-1, 1, -1), corner(-1, -1, -1), Vector3::left(), u0, u3, u2,
            u1);
  m.AddQuad(corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1), corner(1, 1, -1), Vector3::up(), u0, u3, u2, u1);
  m.AddQuad(corner(-1, -1, 1), corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), Vector3::down(), u0, u3, u2,
            u1);
  m.AddQuad(corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1), corner(-1, -1, 1), Vector3::forward(), u0, u3, u2,
            u1);
  m.AddQuad(corner(-1, -1, -1), corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1), Vector3::back(), u0, u3, u2,
            u1);
  return m;
}

// The axle lies along x, and diameter and width are both 1 about the origin, so a scale sets the
// real size directly.
MeshData Wheel(int segments) {
  MeshData m;
  const float r = 0.5f;
  auto at = [&](int i, float x) {
    float a = kTwoPi * static_cast<float>(i) / segments;
    return Vector3{x, r * std::cos(a), r * std::sin(a)};
  };
  // The tread: a smooth ring facing out.
  for (int i = 0; i <= segments; ++i) {
    Vector3 n = Vector3{0, at(i, 0).y, at(i, 0).z}.normalized();
    float u = static_cast<float>(i) / segments;
    m.AddVertex(at(i, -0.5f), n, {u, 0});
    m.AddVertex(at(i, 0.5f), n, {u, 1});
  }
  for (int i = 0; i < segments; ++i) {
    int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    // Reading normals by column index works because the tread is added first and starts at vertex
    // 0. The sum of two neighbouring normals points out through the middle of the segment.
    Vector3 facing = m.normals[static_cast<size_t>(a)] + m.normals[static_cast<size_t>(c)];
    m.AddTriangle(a, b, c, facing);
    m.AddTriangle(b, d, c, facing);
  }
  // The two sides: flat discs.
  for (float side : {-0.5f, 0.5f}) {
    Vector3 n{side > 0 ? 1.0f : -1.0f, 0, 0};
    // The rim is added again because the flat sides need normals along x. With a radius of 0.5 the
    // texture coordinates stay within 0 to 1.
    int centre = m.AddVertex({side, 0, 0}, n, {0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
      Vector3 p = at(i, side);
      m.AddVertex(p, n, {0.5f + p.z, 0.5f + p.y});
    }
    for (int i = 0; i < segments; ++i) m.AddTriangle(centre, centre + 1 + i, centre + 1 + (i + 1) % segments, n);
  }
  return m;
}

// The profile is an outline in the z-y plane, in either direction round, with a half width at each
// point. It should be convex: the sides are fans from its first point, and the mean of the points
// decides which way the other faces look. Fewer than three points give an empty mesh.
MeshData Extrude(const std::vector<ProfilePoint>& profile) {
  MeshData m;
  const size_t n = profile.size();
  if (n < 3) return m;
  float cz = 0, cy = 0;
  for (const ProfilePoint& p : profile) {
    cz += p.z;
    cy += p.y;
  }
  cz /= static_cast<float>(n);
  cy /= static_cast<float>(n);
  // The two sides, as fans.
  for (float side : {-1.0f, 1.0f}) {
    Vector3 facing{side, 0, 0};
    int first = m.vertexCount();
    for (const ProfilePoint& p : profile)
      m.AddVertex({side * p.halfWidth, p.y, p.z}, facing, {0.5f + p.z * 0.2f, p.y * 0.5f});
    for (size_t i = 1; i + 1 < n; ++i)
      m.AddTriangle(first, first + static_cast<int>(i), first + static_cast<int>(i) + 1, facing);
  }
  // The faces round the profile (roof, bonnet, ends, floor), each with its own normal.
  for (size_t i = 0; i < n; ++i) {
    const ProfilePoint& a = profile[i];
    const ProfilePoint& b = profile[(i + 1) % n];
    // The edge turned by a quarter, then flipped if it points at the mean. For z from -1 to 1 at y
    // = 1 with cy = 0.5, the edge (0,0,2) gives (0,-2,0); the dot product with mid is -1, so the
    // normal becomes (0,2,0), and AddQuad normalises it.
    Vector3 edge{0, b.y - a.y, b.z - a.z};
    Vector3 normal{0, -edge.z, edge.y};
    Vector3 mid{0, (a.y + b.y) / 2 - cy, (a.z + b.z) / 2 - cz};
    if (Vector3::Dot(normal, mid) < 0) normal = normal * -1.0f;
    m.AddQuad({-a.halfWidth, a.y, a.z}, {a.halfWidth, a.y, a.z}, {b.halfWidth, b.y, b.z}, {-b.halfWidth, b.y, b.z},
              normal, {0, 0}, {1, 0}, {1, 1}, {0, 1});
  }
  return m;
}

}  // namespace MeshBuilder

}  // namespace ovalon
