#pragma once
// Draws the object's MeshFilter mesh: material i draws submesh i (materials past the last submesh draw the
// last submesh again). Enabled renderers on objects active in the hierarchy are registered with the
// RenderSystem, which cameras ask for what they see.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Geometry.h"

namespace ovalon {

class Material;
class MeshFilter;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class MeshRenderer : public Behaviour {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<Material> material) { m_materials.push_back(std::move(material)); }
  ~MeshRenderer() override;

  // Materials are shared: changing one changes every renderer that uses it.
  const std::vector<std::shared_ptr<Material>>& materials() const { return m_materials; }
  void SetMaterials(std::vector<std::shared_ptr<Material>> materials) { m_materials = std::move(materials); }
  // The first material (null when there is none); setting it replaces the first slot.
  Material* material() const { return m_materials.empty() ? nullptr : m_materials.front().get(); }
  const std::shared_ptr<Material>& sharedMaterial() const;
  void SetMaterial(std::shared_ptr<Material> material);

  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;

  // The object's MeshFilter, or null.
  MeshFilter* meshFilter() const;
  // The mesh bounds in world space (an empty box at the object's position without a mesh).
  Bounds bounds() const;

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;
  void OnDestroyInternal() override;

 private:
  friend class RenderSystem;
  std::vector<std::shared_ptr<Material>> m_materials;
  int m_systemIndex = -1;
  int m_order = 0;  // registration serial: ties in sorting keep this order
};

}  // namespace ovalon
