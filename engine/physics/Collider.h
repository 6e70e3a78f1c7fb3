#pragma once
// The base of the collision shapes. A collider on an object with a Rigidbody, or below one, is part of
// that body (a compound shape with the colliders' offsets); any other collider is static. A trigger never
// pushes anything: it only reports OnTriggerEnter/OnTriggerExit. The shape follows the collider's transform,
// its lossy scale included (re-read whenever the transform changes).
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Geometry.h"
#include "engine/physics/Physics.h"

namespace ovalon {

class Rigidbody;
namespace physics {
struct ColliderProxy;
}

// What a collider kind describes, in its own transform's frame before scaling.
struct ColliderShape {
  enum class Kind { Box, Sphere, Mesh };
  Kind kind = Kind::Box;
  Vector3 center;
  Vector3 size{1, 1, 1};  // box
  float radius = 0.5f;    // sphere
  const std::vector<Vector3>* vertices = nullptr;  // mesh
  const std::vector<int>* triangles = nullptr;     // mesh, three indices per triangle
  bool convex = false;                             // mesh: use the convex hull of the vertices
};

class Collider : public Behaviour {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return m_isTrigger; }
  void SetTrigger(bool trigger);
  // Surface friction and bounciness (each pair of bodies uses the average of both sides).
  float friction() const { return m_friction; }
  void SetFriction(float friction);
  float bounciness() const { return m_bounciness; }
  void SetBounciness(float bounciness);

  // The rigid body this collider moves with: the nearest one on its object or above, or null.
  Rigidbody* attachedRigidbody() const;
  // World-space axis-aligned box around the shape (empty at the transform's position when disabled).
  Bounds bounds() const;
  // Casts against this collider alone, in its current pose; false when disabled or inactive.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  virtual void Describe(ColliderShape& out) const = 0;

  // ---- Engine-internal ----
  physics::ColliderProxy& proxy() const { return *m_proxy; }

 protected:
  // A kind's shape parameter changed: the shape is rebuilt before the next step or query.
  void ShapeChanged();
  void OnEnableInternal() override;
  void OnDisableInternal() override;

 private:
  std::unique_ptr<physics::ColliderProxy> m_proxy;
  bool m_isTrigger = false;
  float m_friction = 0.6f;
  float m_bounciness = 0.0f;
};

}  // namespace ovalon
