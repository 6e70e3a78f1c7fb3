#pragma once
// A rigid body: the object (with the colliders on it and below it) moved by the physics world. The body's
// transform is written after every physics step; moving the transform from game code teleports the body at
// the next step. Velocities are world-space; centerOfMass and inertiaTensor are in the object's local frame
// (position and rotation, without scale).
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace ovalon {

namespace physics {
struct BodyProxy;
}

enum class ForceMode {
  Force,           // continuous force (N), integrated over the next step
  Acceleration,    // continuous acceleration, mass ignored
  Impulse,         // instantaneous impulse (N s), applied at once
  VelocityChange,  // instantaneous velocity change, mass ignored, applied at once
};

// Freezes motion along world axes.
enum RigidbodyConstraints : int {
  RigidbodyConstraintsNone = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Changing the mass keeps the velocities and scales the inertia tensor with it.
  float mass() const { return m_mass; }
  void SetMass(float mass);
  // Linear velocity of the centre of mass.
  Vector3 velocity() const;
  void SetVelocity(Vector3 velocity);
  // Radians per second; limited to maxAngularVelocity.
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 angularVelocity);
  float maxAngularVelocity() const { return m_maxAngularVelocity; }
  void SetMaxAngularVelocity(float limit);
  // Each step the velocities are divided by (1 + drag * step).
  float drag() const { return m_drag; }
  void SetDrag(float drag) { m_drag = drag; }
  float angularDrag() const { return m_angularDrag; }
  void SetAngularDrag(float drag) { m_angularDrag = drag; }
  bool useGravity() const { return m_useGravity; }
  void SetUseGravity(bool use);
  // A kinematic body is moved by MovePosition/MoveRotation (or its transform) and pushes dynamic bodies.
  bool isKinematic() const { return m_isKinematic; }
  void SetKinematic(bool kinematic);
  int constraints() const { return m_constraints; }
  void SetConstraints(int constraints);

  // By default computed from the solid colliders (uniform density); setting it by hand keeps it until
  // ResetCenterOfMass.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(Vector3 localPoint);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  // Principal moments about the centre of mass along the object's axes; computed like the centre of mass.
  Vector3 inertiaTensor() const;
  void SetInertiaTensor(Vector3 tensor);
  void ResetInertiaTensor();

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
  // A force at a world point: the linear part moves the centre of mass, the lever arm turns the body.
  void AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);
  // Velocity of the body's material at a world point.
  Vector3 GetPointVelocity(Vector3 worldPoint) const;

  // Kinematic bodies move there during the next step (pushing what is in the way); dynamic ones are
  // placed there at once.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);
  // The body's pose (its transform's origin and rotation) in the physics world.
  Vector3 position() const;
  Quaternion rotation() const;
  // Teleports the body (as moving its transform would).
  void SetPosition(Vector3 position);
  void SetRotation(Quaternion rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // ---- Engine-internal ----
  physics::BodyProxy& proxy() const { return *m_proxy; }

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;

 private:
  friend struct physics::BodyProxy;
  friend class PhysicsSystem;
  void ApplyMassProperties() const;

  std::unique_ptr<physics::BodyProxy> m_proxy;
  float m_mass = 1.0f;
  float m_drag = 0.0f;
  float m_angularDrag = 0.05f;
  float m_maxAngularVelocity = 7.0f;
  bool m_useGravity = true;
  bool m_isKinematic = false;
  int m_constraints = RigidbodyConstraintsNone;
  mutable Vector3 m_centerOfMass;
  mutable Vector3 m_inertia{1, 1, 1};
  bool m_customCenterOfMass = false;
  bool m_customInertia = false;
};

}  // namespace ovalon
