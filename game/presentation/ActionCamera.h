#pragma once
// The chase camera: its rig sits on the player's car and looks along the track, a little ahead of the car
// on its own lane, in the driving direction of the mode (so the view stays on the track when the car
// slides sideways). The rig's children hold the camera's offset from the car. Near the outer wall the rig
// moves in towards the infield so that the camera stays on the track side of the wall and its catch fence
// (the run-ended screen watches the wrecked car through the same camera).
#include "engine/core/Behaviour.h"

namespace ovalon {

class Rigidbody;
class Transform;

class ActionCamera : public Behaviour {
 public:
  // How far ahead the camera looks along the track (radians; negated when driving clockwise).
  static constexpr float thetaAhead = 3.14159265358979323846f / 600.0f;
  // How far inside the outer wall's track face the camera keeps, metres.
  static constexpr float wallClearance = 1.6f;

  Transform* target = nullptr;  // the player's car (scene data)
  Transform* m_transform = nullptr;
  Rigidbody* m_rigidbody = nullptr;
  float currentSteer = 0.0f;
  float lastSteer = 0.0f;

  // The player's controller hands over every physics step's steering.
  void UpdateSteer(float newSteer) {
    lastSteer = currentSteer;
    currentSteer = newSteer;
  }
  // Snaps the camera behind the car now (run start and resume).
  void AlignView();

  void LateUpdate() override;

 private:
  void Place();
  void KeepOnTrackSide();
  Transform* m_lens = nullptr;  // the camera's transform: the rig's first child
};

}  // namespace ovalon
