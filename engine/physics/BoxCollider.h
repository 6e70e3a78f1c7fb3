#pragma once
#include "engine/physics/Collider.h"

namespace ovalon {

// A box of `size` centred on `center`, both in the object's local frame.
class BoxCollider : public Collider {
 public:
  Vector3 center() const { return m_center; }
  void SetCenter(Vector3 center);
  Vector3 size() const { return m_size; }
  void SetSize(Vector3 size);
  void Describe(ColliderShape& out) const override;

 private:
  Vector3 m_center;
  Vector3 m_size{1, 1, 1};
};

}  // namespace ovalon
