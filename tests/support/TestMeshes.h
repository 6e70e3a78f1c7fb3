#pragma once
// Meshes the engine tests build in a line.
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"

namespace ovalon::test {

// The quad (x0, y0)..(x1, y1) at depth z, clockwise as seen along +z (facing a camera that looks along +z),
// uv (0, 0)..(1, 1); with normals pointing back at that camera when asked.
inline std::shared_ptr<Mesh> QuadMesh(float x0, float y0, float x1, float y1, float z = 0.0f,
                                      bool withNormals = false) {
  auto m = std::make_shared<Mesh>("quad");
  std::vector<Vector3> v = {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}};
  std::vector<Vector2> uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  std::vector<int> tris = {0, 1, 2, 2, 3, 0};
  m->SetVertices(v);
  if (withNormals) {
    std::vector<Vector3> n(4, Vector3{0, 0, -1});
    m->SetNormals(n);
  }
  m->SetUVs(uv);
  m->SetTriangles(tris);
  return m;
}

}  // namespace ovalon::test
