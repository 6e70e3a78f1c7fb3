/*
 * Ties a renderer's lifetime to the RenderSystem's list and answers questions about its materials,
 * mesh and world-space box. The box is computed on each call from the filter's current mesh and
 * the transform, so nothing here needs refreshing when either changes.
 */
#include "engine/render/MeshRenderer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderSystem.h"

namespace ovalon {

MeshRenderer::~MeshRenderer() { RenderSystem::instance().Remove(this); }

const std::shared_ptr<Material>& MeshRenderer::sharedMaterial() const {
  // Gives the empty case an object that outlives the call, since the result is a reference.
  static const std::shared_ptr<Material> none;
  return m_materials.empty() ? none : m_materials.front();
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
  if (m_materials.empty()) m_materials.push_back(std::move(material));
  else m_materials.front() = std::move(material);
}

MeshFilter* MeshRenderer::meshFilter() const { return gameObject() ? GetComponent<MeshFilter>() : nullptr; }

namespace {
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
  // The box around the eight transformed corners.
  Vector3 c = m.MultiplyPoint3x4(local.center);
  Vector3 e = local.extents;
  Vector3 ext;
  // Absolute values add up each axis's reach whatever its sign: a quarter turn about z makes
  // extents (1, 2, 3) into (2, 1, 3).
  for (int row = 0; row < 3; ++row)
    ext[row] = std::fabs(m(row, 0)) * e.x + std::fabs(m(row, 1)) * e.y + std::fabs(m(row, 2)) * e.z;
  Bounds b;
  b.center = c;
  b.extents = ext;
  return b;
}
}  // namespace

Bounds MeshRenderer::bounds() const {
  MeshFilter* f = meshFilter();
  if (!f || !f->mesh()) return Bounds(transform()->position(), Vector3::zero());
  return TransformBounds(f->mesh()->bounds(), transform()->localToWorldMatrix());
}

void MeshRenderer::OnEnableInternal() { RenderSystem::instance().Add(this); }
void MeshRenderer::OnDisableInternal() { RenderSystem::instance().Remove(this); }
void MeshRenderer::OnDestroyInternal() { RenderSystem::instance().Remove(this); }

}  // namespace ovalon
