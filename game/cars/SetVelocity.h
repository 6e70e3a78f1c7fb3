#pragma once
// A tuning tool for any rigid body: set its velocities, save and restore its pose, set its centre of mass
// and inertia tensor; in continuous mode the velocities are set every physics step.
#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Rigidbody;

class SetVelocity : public Behaviour {
 public:
  Vector3 Velocity{};
  bool InLocalSpace = false;
  Vector3 AngularVelocity{};
  // Angular velocity given in local space.
  bool inLocalSpace = false;
  Vector3 CenterOfMass{};
  // Add CenterOfMass to the current centre of mass instead of replacing it.
  bool Add = false;
  Vector3 InertiaTensor{1, 1, 1};
  bool ContinuousMode = false;

  void Set();
  void SavePosition();
  void RestorePosition();
  void SetCenterOfMass();
  void SetTensor();
  void ToggleContinuousMode();

  void FixedUpdate() override;

 private:
  Rigidbody* body() const;
  Vector3 m_savedPosition{};
  Vector3 m_savedEuler{};
};

}  // namespace ovalon
