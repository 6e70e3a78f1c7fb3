#pragma once
// Turns a particle system's live particles into camera-facing quads: one quad per particle, sized and
// coloured as the particle is now, farthest from the camera first (so blended particles overlap
// correctly), wound clockwise as the camera sees them, uv (0, 0)..(1, 1). The window draws the result
// with OpenGL and the headless screenshot with the CPU rasterizer.
#include <utility>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Camera;
class Mesh;
class ParticleSystem;

class ParticleQuads {
 public:
  // Replaces the contents of `mesh` (marked dynamic). Returns the number of quads.
  int Build(const ParticleSystem& system, const Camera& camera, Mesh& mesh);

 private:
  void ReserveFor(int particles, Mesh& mesh);

  std::vector<std::pair<float, int>> m_order;
  std::vector<Vector3> m_vertices;
  std::vector<Vector2> m_uv;
  std::vector<Color> m_colors;
  std::vector<int> m_indices;
};

}  // namespace ovalon
