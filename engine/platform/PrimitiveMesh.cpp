/*
 * Generates simple meshes in code. Each shape adds vertices and triangles to a temporary builder,
 * which orders the corners of a triangle to face a given outward direction, and then copies the
 * arrays into a new shared mesh.
 */
#include "engine/platform/PrimitiveMesh.h"

#include <cmath>
#include <vector>

namespace ovalon {

namespace {

// The arrays v, n and uv run in parallel: one index names the same vertex in all three, and `tris`
// holds such indices in threes.
struct Builder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> tris;

  int Add(Vector3 p, Vector3 normal, Vector2 t) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(t);
    return static_cast<int>(v.size()) - 1;
  }
  // A triangle wound so that it faces along `outward` (clockwise seen from that side).
  void Triangle(int a, int b, int c, Vector3 outward) {
    // The cross product gives the side the corners face now; swapping two of them turns the
    // triangle over. Callers can thus list corners in either order, as long as `outward` is right.
    Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
    if (Vector3::Dot(face, outward) < 0) std::swap(b, c);
    tris.insert(tris.end(), {a, b, c});
  }
  // A quad facing `normal`, with `up` its up direction as seen from outside, half sizes hu (right) and hv (up).
  void Quad(Vector3 centre, Vector3 normal, Vector3 up, float hu, float hv) {
    // For a normal of +y and an up of +z this gives +x. The two must not be parallel, or the quad
    // collapses to a line.
    Vector3 right = Vector3::Cross(normal, up);
    int bl = Add(centre - right * hu - up * hv, normal, {0, 0});
    int tl = Add(centre - right * hu + up * hv, normal, {0, 1});
    int tr = Add(centre + right * hu + up * hv, normal, {1, 1});
    int br = Add(centre + right * hu - up * hv, normal, {1, 0});
    Triangle(bl, tl, tr, normal);
    Triangle(tr, br, bl, normal);
  }
  std::shared_ptr<Mesh> Finish(const char* name) {
    auto m = std::make_shared<Mesh>(name);
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetUVs(uv);
    m->SetTriangles(tris);
    return m;
  }
};

constexpr float kTau = 6.28318530718f;

}  // namespace

std::shared_ptr<Mesh> PrimitiveMesh::Box() {
  Builder b;
  const Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  b.Quad(x * 0.5f, x, y, 0.5f, 0.5f);
  b.Quad(x * -0.5f, x * -1.0f, y, 0.5f, 0.5f);
  b.Quad(z * 0.5f, z, y, 0.5f, 0.5f);
  b.Quad(z * -0.5f, z * -1.0f, y, 0.5f, 0.5f);
  // Top and bottom take their up direction from z, since y is parallel to their normals.
  b.Quad(y * 0.5f, y, z, 0.5f, 0.5f);
  b.Quad(y * -0.5f, y * -1.0f, z * -1.0f, 0.5f, 0.5f);
  return b.Finish("Box");
}

std::shared_ptr<Mesh> PrimitiveMesh::Plane(float size, float tiles) {
  Builder b;
  b.Quad({}, {0, 1, 0}, {0, 0, 1}, size * 0.5f, size * 0.5f);
  for (Vector2& t : b.uv) t = t * tiles;
  return b.Finish("Plane");
}

// The grid has one extra column, so the seam has vertices with u = 0 and with u = 1; the defaults
// give 17 x 25 = 425 vertices. Both counts are divisors and must be above zero.
std::shared_ptr<Mesh> PrimitiveMesh::Sphere(int segments, int rings) {
  Builder b;
  for (int r = 0; r <= rings; ++r) {
    float theta = static_cast<float>(r) / static_cast<float>(rings) * (kTau * 0.5f);  // from the top pole
    for (int s = 0; s <= segments; ++s) {
      float phi = static_cast<float>(s) / static_cast<float>(segments) * kTau;
      Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      b.Add(n * 0.5f, n, {static_cast<float>(s) / static_cast<float>(segments), 1.0f - static_cast<float>(r) / static_cast<float>(rings)});
    }
  }
  const int row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // `c` lies one ring below `a`: with 24 segments, r = 1 and s = 2 give a = 27 and c = 52.
      int a = r * row + s, c = a + row;
      // The sphere is centred on the origin, so the middle of the four corners also serves as the
      // outward direction.
      Vector3 out = (b.v[a] + b.v[a + 1] + b.v[c] + b.v[c + 1]) * 0.25f;
      // In the first ring a and a + 1 both sit on the pole, and in the last c and c + 1 do, so the
      // triangle joining them would have no area and is left out.
      if (r != 0) b.Triangle(a, a + 1, c + 1, out);
      if (r != rings - 1) b.Triangle(a, c + 1, c, out);
    }
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> PrimitiveMesh::Cylinder(int segments) {
  Builder b;
  for (int s = 0; s <= segments; ++s) {
    float phi = static_cast<float>(s) / static_cast<float>(segments) * kTau;
    Vector3 n{std::cos(phi), 0, std::sin(phi)};
    float u = static_cast<float>(s) / static_cast<float>(segments);
    // Bottom and top vertices alternate, so column s owns indices 2s and 2s + 1.
    b.Add(n * 0.5f + Vector3{0, -0.5f, 0}, n, {u, 0});
    b.Add(n * 0.5f + Vector3{0, 0.5f, 0}, n, {u, 1});
  }
  for (int s = 0; s < segments; ++s) {
    int a = s * 2;
    Vector3 out = (b.v[a] + b.v[a + 3]) * 0.5f;
    out.y = 0;
    b.Triangle(a, a + 1, a + 3, out);
    b.Triangle(a, a + 3, a + 2, out);
  }
  // The caps get their own vertices because their normals run along the axis, which keeps the rim
  // sharp in the lighting.
  for (float side : {-1.0f, 1.0f}) {
    Vector3 n{0, side, 0};
    int centre = b.Add(n * 0.5f, n, {0.5f, 0.5f});
    int first = static_cast<int>(b.v.size());
    for (int s = 0; s <= segments; ++s) {
      float phi = static_cast<float>(s) / static_cast<float>(segments) * kTau;
      b.Add(Vector3{std::cos(phi) * 0.5f, side * 0.5f, std::sin(phi) * 0.5f}, n,
            {0.5f + std::cos(phi) * 0.5f, 0.5f + std::sin(phi) * 0.5f});
    }
    // Both caps list their fan in the same order; Triangle turns it to suit each side.
    for (int s = 0; s < segments; ++s) b.Triangle(centre, first + s, first + s + 1, n);
  }
  return b.Finish("Cylinder");
}

}  // namespace ovalon
