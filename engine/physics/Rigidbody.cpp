/*
 * Implements a rigid body component over a Bullet body held in its proxy. Mass, inertia, centre of
 * mass and flags are kept here and pushed into Bullet, while velocities, sleep state and a
 * registered body's pose are read back from it. Bullet's body origin is the centre of mass, not
 * the object's origin, so code dealing with poses and lever arms has to convert. Changes that
 * affect the body's make-up go on to PhysicsSystem.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/PhysicsProxies.h"
#include "engine/physics/internal/PhysicsSystem.h"

namespace ovalon {

using physics::FromBt;
using physics::ToBt;

namespace {
// Keeps the mass above zero, which Bullet takes to mean immovable and which SetMass would divide
// by on its next call.
constexpr float kMinMass = 1e-7f;

// The inertia tensor in world axes applied to a vector: R diag(I) R^T v.
Vector3 WorldInertiaTimes(Quaternion rotation, Vector3 inertia, Vector3 v) {
  // In the body's own axes the tensor is diagonal, so a per-component scale is enough before
  // turning back.
  Vector3 local = Quaternion::Inverse(rotation) * v;
  return rotation * Vector3::Scale(inertia, local);
}
}  // namespace

Rigidbody::Rigidbody() : m_proxy(std::make_unique<physics::BodyProxy>(*this)) {}

Rigidbody::~Rigidbody() {
  if (m_proxy->registered) PhysicsSystem::Get().UnregisterBody(*this);
}

void Rigidbody::OnEnableInternal() { PhysicsSystem::Get().RegisterBody(*this); }

void Rigidbody::OnDisableInternal() { PhysicsSystem::Get().UnregisterBody(*this); }

void Rigidbody::ApplyMassProperties() const {
  btRigidBody& rb = *m_proxy->body;
  if (m_isKinematic) {
    // Must precede the flag change: with zero mass, setMassProps itself sets the static flag that
    // is cleared below.
    rb.setMassProps(0, btVector3(0, 0, 0));
    // Bullet marks massless bodies static; ours stays kinematic.
    rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                         btCollisionObject::CF_KINEMATIC_OBJECT);
  } else {
    rb.setMassProps(m_mass, ToBt(m_inertia));
  }
  // Bullet keeps a world-space inverse tensor derived from the local one; it stays stale until
  // recomputed.
  rb.updateInertiaTensor();
}

void Rigidbody::SetMass(float mass) {
  mass = std::max(mass, kMinMass);
  // Needs the old mass, so m_mass is assigned afterwards. Going from mass 2 to 6 gives a factor of
  // 3, and inertia (1, 2, 1) becomes (3, 6, 3).
  m_inertia *= mass / m_mass;
  m_mass = mass;
  ApplyMassProperties();
}

Vector3 Rigidbody::velocity() const { return FromBt(m_proxy->body->getLinearVelocity()); }

void Rigidbody::SetVelocity(Vector3 v) {
  m_proxy->body->setLinearVelocity(ToBt(v));
  // A sleeping body would not move with its new velocity. Setting zero does not wake it, so a
  // resting body stays asleep.
  if (!m_isKinematic && v != Vector3::zero()) m_proxy->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const { return FromBt(m_proxy->body->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(Vector3 w) {
  float m = w.magnitude();
  // Shortens the vector but keeps its axis: with a limit of 7, (0, 14, 0) is scaled by 0.5 to (0,
  // 7, 0).
  if (m > m_maxAngularVelocity && m > 0) w *= m_maxAngularVelocity / m;
  m_proxy->body->setAngularVelocity(ToBt(w));
  if (!m_isKinematic && w != Vector3::zero()) m_proxy->body->activate(true);
}

void Rigidbody::SetMaxAngularVelocity(float limit) { m_maxAngularVelocity = std::max(0.0f, limit); }

void Rigidbody::SetUseGravity(bool use) {
  if (m_useGravity == use) return;
  m_useGravity = use;
  PhysicsSystem::Get().RefreshBody(*this);
  // A body asleep under the old setting would otherwise stay where it is.
  WakeUp();
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (m_isKinematic == kinematic) return;
  m_isKinematic = kinematic;
  ApplyMassProperties();
  if (kinematic) {
    // Drops the speed it had as a dynamic body, so it does not carry it into its kinematic life.
    m_proxy->body->setLinearVelocity(btVector3(0, 0, 0));
    m_proxy->body->setAngularVelocity(btVector3(0, 0, 0));
  }
  PhysicsSystem::Get().RefreshBody(*this);
}

void Rigidbody::SetConstraints(int constraints) {
  m_constraints = constraints;
  // Bullet multiplies by these factors per world axis; FreezePositionY alone gives a linear factor
  // of (1, 0, 1).
  auto factor = [constraints](int flag) { return (constraints & flag) ? 0.0f : 1.0f; };
  m_proxy->body->setLinearFactor(btVector3(factor(FreezePositionX), factor(FreezePositionY), factor(FreezePositionZ)));
  m_proxy->body->setAngularFactor(btVector3(factor(FreezeRotationX), factor(FreezeRotationY), factor(FreezeRotationZ)));
}

Vector3 Rigidbody::centerOfMass() const {
  // The centre may be recomputed here, which is why the field is mutable and must be read after
  // this call.
  PhysicsSystem::Get().EnsureBodyCurrent(const_cast<Rigidbody&>(*this));
  return m_centerOfMass;
}

void Rigidbody::SetCenterOfMass(Vector3 localPoint) {
  m_customCenterOfMass = true;
  m_centerOfMass = localPoint;
  if (m_proxy->registered) PhysicsSystem::Get().RebuildBody(*this);
}

void Rigidbody::ResetCenterOfMass() {
  m_customCenterOfMass = false;
  if (m_proxy->registered) PhysicsSystem::Get().RebuildBody(*this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (!m_proxy->registered) return transform()->TransformPoint(m_centerOfMass);
  PhysicsSystem::Get().EnsureBodyCurrent(const_cast<Rigidbody&>(*this));
  return FromBt(m_proxy->body->getWorldTransform().getOrigin());
}

Vector3 Rigidbody::inertiaTensor() const {
  PhysicsSystem::Get().EnsureBodyCurrent(const_cast<Rigidbody&>(*this));
  return m_inertia;
}

void Rigidbody::SetInertiaTensor(Vector3 tensor) {
  m_customInertia = true;
  m_inertia = tensor;
  ApplyMassProperties();
}

void Rigidbody::ResetInertiaTensor() {
  m_customInertia = false;
  if (m_proxy->registered) PhysicsSystem::Get().RebuildBody(*this);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (m_isKinematic) return;
  btRigidBody& rb = *m_proxy->body;
  rb.activate(true);
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(ToBt(force)); break;
    // Bullet divides by the mass, so multiplying first cancels it: acceleration 3 on mass 2 goes
    // in as force 6.
    case ForceMode::Acceleration: rb.applyCentralForce(ToBt(force * m_mass)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange:
      // Writing the velocity directly bypasses the linear factor, so it is applied by hand to keep
      // frozen axes still.
      rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(force) * rb.getLinearFactor());
      break;
  }
}

void Rigidbody::AddRelativeForce(Vector3 localForce, ForceMode mode) {
  AddForce(transform()->TransformDirection(localForce), mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  if (m_isKinematic) return;
  btRigidBody& rb = *m_proxy->body;
  rb.activate(true);
  // Bullet wants the point relative to the centre of mass. An arm of (1, 0, 0) with force (0, 0,
  // 10) gives torque (0, -10, 0).
  btVector3 arm = ToBt(worldPoint) - rb.getWorldTransform().getOrigin();
  switch (mode) {
    case ForceMode::Force: rb.applyForce(ToBt(force), arm); break;
    case ForceMode::Acceleration: rb.applyForce(ToBt(force * m_mass), arm); break;
    case ForceMode::Impulse: rb.applyImpulse(ToBt(force), arm); break;
    // The mass cancels for the linear part only; the spin still depends on the ratio of mass to
    // inertia.
    case ForceMode::VelocityChange: rb.applyImpulse(ToBt(force * m_mass), arm); break;
  }
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (m_isKinematic) return;
  btRigidBody& rb = *m_proxy->body;
  rb.activate(true);
  Quaternion rotation = FromBt(rb.getWorldTransform().getRotation());
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(ToBt(torque)); break;
    // Torque is inertia times angular acceleration, so Bullet's inverse inertia turns this back
    // into the requested acceleration.
    case ForceMode::Acceleration: rb.applyTorque(ToBt(WorldInertiaTimes(rotation, m_inertia, torque))); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange:
      rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(torque) * rb.getAngularFactor());
      break;
  }
}

void Rigidbody::AddRelativeTorque(Vector3 localTorque, ForceMode mode) {
  AddTorque(transform()->TransformDirection(localTorque), mode);
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
  const btRigidBody& rb = *m_proxy->body;
  // Linear velocity plus spin cross arm: spin (0, 2, 0) at arm (1, 0, 0) adds (0, 0, -2).
  return FromBt(rb.getVelocityInLocalPoint(ToBt(worldPoint) - rb.getWorldTransform().getOrigin()));
}

void Rigidbody::MovePosition(Vector3 p) {
  physics::BodyProxy& bp = *m_proxy;
  if (m_isKinematic && bp.registered) {
    // The first request fills the other half of the target with the current pose; a later one
    // leaves it alone, so MovePosition and MoveRotation combine in either order.
    if (!bp.moveRequested) bp.moveRotation = rotation();
    bp.movePosition = p;
    bp.moveRequested = true;
  } else {
    SetPosition(p);
  }
}

void Rigidbody::MoveRotation(Quaternion q) {
  physics::BodyProxy& bp = *m_proxy;
  if (m_isKinematic && bp.registered) {
    if (!bp.moveRequested) bp.movePosition = position();
    bp.moveRotation = q;
    bp.moveRequested = true;
  } else {
    SetRotation(q);
  }
}

Vector3 Rigidbody::position() const {
  if (!m_proxy->registered) return transform()->position();
  const btTransform& pose = m_proxy->body->getWorldTransform();
  // Steps back from the centre of mass to the object's origin: pose (0, 2, 0), no rotation and
  // centre (0, 0.5, 0) give (0, 1.5, 0).
  return FromBt(pose.getOrigin()) - rotation() * m_centerOfMass;
}

Quaternion Rigidbody::rotation() const {
  if (!m_proxy->registered) return transform()->rotation();
  return FromBt(m_proxy->body->getWorldTransform().getRotation());
}

void Rigidbody::SetPosition(Vector3 p) {
  // TeleportBody is given no pose, so the transform has to hold the new one first.
  transform()->SetPosition(p);
  PhysicsSystem::Get().TeleportBody(*this);
}

void Rigidbody::SetRotation(Quaternion q) {
  transform()->SetRotation(q);
  PhysicsSystem::Get().TeleportBody(*this);
}

void Rigidbody::Sleep() {
  if (m_isKinematic) return;
  m_proxy->body->setLinearVelocity(btVector3(0, 0, 0));
  m_proxy->body->setAngularVelocity(btVector3(0, 0, 0));
  // Unlike setActivationState, this takes effect even on a body whose deactivation is disabled.
  m_proxy->body->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (!m_isKinematic) m_proxy->body->activate(true);
}

bool Rigidbody::IsSleeping() const { return m_proxy->body->getActivationState() == ISLAND_SLEEPING; }

}  // namespace ovalon
