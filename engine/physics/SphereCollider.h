#pragma once
#include "engine/physics/Collider.h"

namespace ovalon {

// A sphere of `radius` centred on `center` (local frame); scaled by the largest axis of the lossy scale.
class SphereCollider : public Collider {
 public:
  Vector3 center() const { return m_center; }
  void SetCenter(Vector3 center);
  float radius() const { return m_radius; }
  void SetRadius(float radius);
  void Describe(ColliderShape& out) const override;

 private:
  Vector3 m_center;
  float m_radius = 0.5f;
};

}  // namespace ovalon
