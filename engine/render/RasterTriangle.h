#pragma once
// Private to the rasterizer: the per-triangle set-up its span loops read.
#include <cstdint>

#include "engine/render/Rasterizer.h"
#include "engine/render/Sampler.h"

namespace ovalon {

namespace raster {

struct Triangle {
  // An attribute over the screen: value at pixel coordinates (px, py) = base + dx * px + dy * py.
  struct Plane {
    double base = 0, dx = 0, dy = 0;
    double At(double px, double py) const { return base + dx * px + dy * py; }
  };
  bool perspective = false;
  Plane z, q;
  Plane attr[6];  // u, v, r, g, b, a; divided by q per pixel when perspective
  bool constColor = true;
  uint32_t tint = 0xFFFFFFFFu;  // packed colour of every fragment when constColor
  Color stateColor;
  bool textured = false;
  Sampler sampler;
  // Affine triangles: texel coordinates in 16.16 fixed point over the screen, and their step per pixel.
  Plane texelU, texelV;
  bool texelPlanesFit = false;  // the planes stay in a range where they need no clamping
  int64_t dU = 0, dV = 0;
};

inline constexpr int kChunk = 256;  // pixels shaded per batch (stack buffers)

}  // namespace raster

}  // namespace ovalon
