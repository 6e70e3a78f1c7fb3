#include "engine/platform/ParticleQuads.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"

namespace ovalon {

void ParticleQuads::ReserveFor(int particles, Mesh& mesh) {
  const size_t vertices = static_cast<size_t>(particles) * 4, indices = static_cast<size_t>(particles) * 6;
  m_order.reserve(static_cast<size_t>(particles));
  if (mesh.vertices().capacity() >= vertices && mesh.GetTriangles().capacity() >= indices &&
      m_vertices.capacity() >= vertices)
    return;
  // Fill the mesh once to the pool's size: its arrays keep that room, so the counts can rise and fall
  // from frame to frame without allocating.
  m_vertices.assign(vertices, Vector3{});
  m_uv.assign(vertices, Vector2{});
  m_colors.assign(vertices, Color{});
  m_indices.assign(indices, 0);
  mesh.SetVertices(m_vertices);
  mesh.SetUVs(m_uv);
  mesh.SetColors(m_colors);
  mesh.SetTriangles(m_indices, 0, false);
}

int ParticleQuads::Build(const ParticleSystem& system, const Camera& camera, Mesh& mesh) {
  mesh.MarkDynamic();
  const Transform* view = camera.transform();
  const Vector3 eye = view->position();
  const Vector3 forward = view->forward();
  const Vector3 right = view->right();
  const Vector3 up = view->up();

  std::span<const Particle> particles = system.particles();
  ReserveFor(std::max(system.maxParticles(), static_cast<int>(particles.size())), mesh);
  m_order.clear();
  for (size_t i = 0; i < particles.size(); ++i) {
    float depth = Vector3::Dot(system.WorldPosition(particles[i]) - eye, forward);
    m_order.emplace_back(depth, static_cast<int>(i));
  }
  std::sort(m_order.begin(), m_order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });

  m_vertices.clear();
  m_uv.clear();
  m_colors.clear();
  m_indices.clear();
  for (const auto& [depth, index] : m_order) {
    const Particle& p = particles[static_cast<size_t>(index)];
    Vector3 c = system.WorldPosition(p);
    float half = system.CurrentSize(p) * 0.5f;
    Color col = system.CurrentColor(p);
    Vector3 r = right * half, u = up * half;
    if (system.cameraLift > 0.0f) {
      // Scaled about the eye: the quad keeps its place and size on the screen and comes nearer (never
      // closer than a tenth of its distance).
      const float k = std::max(0.1f, 1.0f - system.cameraLift / std::max(depth, 1e-3f));
      c = eye + (c - eye) * k;
      r = r * k;
      u = u * k;
    }
    int base = static_cast<int>(m_vertices.size());
    // Bottom-left, top-left, top-right, bottom-right: clockwise on screen.
    m_vertices.push_back(c - r - u);
    m_vertices.push_back(c - r + u);
    m_vertices.push_back(c + r + u);
    m_vertices.push_back(c + r - u);
    m_uv.push_back({0, 0});
    m_uv.push_back({0, 1});
    m_uv.push_back({1, 1});
    m_uv.push_back({1, 0});
    for (int k = 0; k < 4; ++k) m_colors.push_back(col);
    for (int k : {0, 1, 2, 2, 3, 0}) m_indices.push_back(base + k);
  }
  // Shrinking first keeps the index check against the new vertex count valid in both directions.
  mesh.SetTriangles({}, 0, false);
  mesh.SetVertices(m_vertices);
  mesh.SetUVs(m_uv);
  mesh.SetColors(m_colors);
  mesh.SetNormals({});
  mesh.SetTriangles(m_indices, 0, false);
  if (!m_vertices.empty()) {
    Bounds b(m_vertices.front(), Vector3{});
    for (const Vector3& v : m_vertices) b.Encapsulate(v);
    mesh.SetBounds(b);
  }
  return static_cast<int>(m_order.size());
}

}  // namespace ovalon
