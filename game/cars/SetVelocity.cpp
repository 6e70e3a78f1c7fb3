/*
 * Works on the rigid body of its own object, looked up on each call; without one the velocity,
 * mass centre and tensor setters do nothing.
 */
#include "game/cars/SetVelocity.h"

#include "engine/physics/Rigidbody.h"

namespace ovalon {

Rigidbody* SetVelocity::body() const { return GetComponent<Rigidbody>(); }

void SetVelocity::Set() {
  Rigidbody* rb = body();
  if (!rb) return;
  rb->SetVelocity(InLocalSpace ? transform()->TransformDirection(Velocity) : Velocity);
  rb->SetAngularVelocity(inLocalSpace ? transform()->TransformDirection(AngularVelocity) : AngularVelocity);
}

void SetVelocity::SavePosition() {
  m_savedPosition = transform()->position();
  m_savedEuler = transform()->eulerAngles();
}

// The body is stopped first, or its old motion would carry it out of the restored pose.
void SetVelocity::RestorePosition() {
  if (Rigidbody* rb = body()) {
    rb->SetVelocity(Vector3::zero());
    rb->SetAngularVelocity(Vector3::zero());
  }
  transform()->SetPositionAndRotation(m_savedPosition, Quaternion::Euler(m_savedEuler));
}

void SetVelocity::SetCenterOfMass() {
  Rigidbody* rb = body();
  if (!rb) return;
  // With Add set, calls accumulate: two with (0, -0.1, 0) lower the centre by 0.2.
  rb->SetCenterOfMass(Add ? rb->centerOfMass() + CenterOfMass : CenterOfMass);
}

void SetVelocity::SetTensor() {
  if (Rigidbody* rb = body()) rb->SetInertiaTensor(InertiaTensor);
}

void SetVelocity::ToggleContinuousMode() { ContinuousMode = !ContinuousMode; }

void SetVelocity::FixedUpdate() {
  if (ContinuousMode) Set();
}

}  // namespace ovalon
