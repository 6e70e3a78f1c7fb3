#pragma once
// One-touch driving of the player's car. Every physics step: a finger anywhere on the screen that is not on
// a button (or the space bar, or the mouse button) turns the car towards the infield at full lock; no input
// lets it run straight. The controller also sets the car's target speed from the run's difficulty and holds
// the per-mode handling values that every car's physics reads.
#include "engine/math/Vector.h"
#include "game/cars/CarControls.h"
#include "game/core/Singleton.h"

namespace ovalon {

class ActionCamera;
class CarPhysics;
class Rigidbody;
class Transform;

class PlayerController : public Singleton<PlayerController> {
 public:
  // Seconds of play over which the target speed climbs from minimum to maximum.
  static constexpr float kDifficultyTime = 240.0f;

  CarPhysics* m_carPhysics = nullptr;
  Rigidbody* m_rigidbody = nullptr;
  // The chase camera, told the steering every step (scene data).
  ActionCamera* m_actionCamera = nullptr;
  // Whether the controller sets the car's target speed (powerups and challenges switch it).
  bool controlSpeed = true;

  // The controller's own clock of the current run, seconds, for scenes without a score manager: it advances
  // every frame from "Go!" and is cleared when the controller is initialised for a new run (a resume keeps
  // it).
  float runTime = 0.0f;
  // Seconds played in the run: the score's run timer, or the controller's own clock without a score.
  float runSeconds() const;
  // The run clock the score keeps (registered by the score manager; null: the controller's own).
  void SetRunClock(const float* seconds) { m_runClock = seconds; }

  // Mode-dependent handling.
  float minSpeed() const;
  float maxSpeed() const;
  float baseGrip() const;
  float downforceGrip() const;
  float rotationScalingFactor() const;
  // Seconds played / 240, clamped to [0, 1].
  float difficulty() const;
  // The target speed of the run: lerp(minSpeed, maxSpeed, difficulty).
  float speed() const;

  // The controls from the current input: full lock towards the infield with a counted touch or the space
  // bar, else straight on; straight on for a wrecked car; the selected mode's way round.
  CarControls CurrentControls() const;
  // Their steering in the car's frame (-1 with the finger down, +1 in Mirrex).
  float CurrentSteer() const { return CurrentControls().steer(); }

  // Looks up the car, makes it the player's, sets its velocity to minSpeed along its forward axis.
  void Initialize() override;

  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

 private:
  const float* m_runClock = nullptr;
};

}  // namespace ovalon
