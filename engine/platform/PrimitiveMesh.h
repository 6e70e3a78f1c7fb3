#pragma once
// Simple shapes for the demo scene and for tests: unit-sized, centred on the origin, with normals pointing
// out, uv coordinates, and front faces wound clockwise as seen from outside (the engine's convention).
#include <memory>

#include "engine/render/Mesh.h"

namespace ovalon {

class PrimitiveMesh {
 public:
  // A 1 x 1 x 1 box; each face has its own four vertices (flat shading) and the full uv square.
  static std::shared_ptr<Mesh> Box();
  // A square of size x size in the x-z plane facing +y, its uv repeated `tiles` times.
  static std::shared_ptr<Mesh> Plane(float size, float tiles = 1.0f);
  // A sphere of diameter 1 made of `segments` around and `rings` from pole to pole.
  static std::shared_ptr<Mesh> Sphere(int segments = 24, int rings = 16);
  // A cylinder of diameter 1 and height 1 along y, with caps.
  static std::shared_ptr<Mesh> Cylinder(int segments = 24);
};

}  // namespace ovalon
