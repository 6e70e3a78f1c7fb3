#pragma once
// What collision callbacks receive. Conventions, seen from the receiving collider ("this"):
//  - each contact normal points away from the other collider, towards this one (a box resting on the ground
//    receives an upward normal, the ground a downward one);
//  - relativeVelocity is the other side's velocity minus this side's, at the first contact point, taken
//    before the step resolved the contact (a box falling at v onto the ground receives v upwards);
//  - impulse is the total impulse the solver applied to this side in the step;
//  - collider/rigidbody/gameObject/transform describe the other side; gameObject and transform are the
//    other rigid body's when it has one, else the other collider's.
// Exit callbacks carry no contacts.
#include <span>

#include "engine/math/Vector.h"

namespace ovalon {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point;
  Vector3 normal;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  float separation = 0;  // negative when the shapes overlap
};

class Collision {
 public:
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Vector3 relativeVelocity;
  Vector3 impulse;

  int contactCount() const { return static_cast<int>(m_contacts.size()); }
  const ContactPoint& GetContact(int index) const { return m_contacts[static_cast<size_t>(index)]; }
  std::span<const ContactPoint> contacts() const { return m_contacts; }

 private:
  friend class PhysicsSystem;
  std::span<const ContactPoint> m_contacts;
};

}  // namespace ovalon
