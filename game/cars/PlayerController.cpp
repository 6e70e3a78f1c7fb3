/*
 * Each physics step turns the input into controls, hands them and the target speed to CarPhysics,
 * runs it, then reports the outcome to RunEvents and the steering to the camera. The target speed
 * follows the mode's limits and the run clock, which Update advances per frame when no outside
 * clock is set.
 */
#include "game/cars/PlayerController.h"

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/CarPhysics.h"
#include "game/core/PlayerInput.h"
#include "game/core/RunState.h"
#include "game/core/TrackManager.h"
#include "game/events/RunEvents.h"
#include "game/presentation/ActionCamera.h"

namespace ovalon {


namespace {

// The mode whose speeds apply: Mirrex's only while a run is played.
const GameModeInfo& SpeedMode() {
  const GameModeInfo& mode = RunState::modeInfo();
  return mode.rightTurn && !RunState::isPlaying() ? GameModes::Get(GameMode::Ovalon) : mode;
}

}  // namespace

float PlayerController::minSpeed() const { return SpeedMode().minSpeed; }
float PlayerController::maxSpeed() const { return SpeedMode().maxSpeed; }
// Grip and rotation follow the selected mode even outside a run, unlike the speeds from SpeedMode.
float PlayerController::baseGrip() const { return RunState::modeInfo().baseGrip; }
float PlayerController::downforceGrip() const { return RunState::modeInfo().downforceGrip; }
float PlayerController::rotationScalingFactor() const { return RunState::modeInfo().rotationScaling; }

float PlayerController::runSeconds() const { return m_runClock ? *m_runClock : runTime; }

float PlayerController::difficulty() const { return Mathf::Clamp01(runSeconds() / kDifficultyTime); }
// After 60 of the 240 seconds difficulty is 0.25, a quarter of the way from minimum to maximum;
// from 240 on it stays at the maximum.
float PlayerController::speed() const { return Mathf::Lerp(minSpeed(), maxSpeed(), difficulty()); }

void PlayerController::Initialize() {
  m_carPhysics = GetComponent<CarPhysics>();
  m_rigidbody = GetComponent<Rigidbody>();
  // Without a CarPhysics the mask is ~0, so every layer counts as ground.
  TrackManager::SetPlayerCar(transform(), m_carPhysics ? static_cast<int>(m_carPhysics->groundLayers) : ~0);
  runTime = 0.0f;
  if (m_rigidbody) m_rigidbody->SetVelocity(transform()->forward() * minSpeed());
  PlayerInput::FindGraphicRaycaster();
}

CarControls PlayerController::CurrentControls() const {
  CarControls controls;
  controls.turn = PlayerInput::IsSteering() && !(m_carPhysics && m_carPhysics->isWrecked) ? 1.0f : 0.0f;
  controls.reversed = RunState::isRightTurn();
  return controls;
}

void PlayerController::FixedUpdate() {
  if (!m_carPhysics) {
    m_carPhysics = GetComponent<CarPhysics>();
    if (!m_carPhysics) return;
  }
  if (controlSpeed) m_carPhysics->speed = speed();
  // Speed and controls must be set before DoUpdate, or the car would drive this step on the
  // previous step's values.
  m_carPhysics->controls = CurrentControls();
  m_carPhysics->DoUpdate();
  const float speed = m_rigidbody ? m_rigidbody->velocity().magnitude() : 0.0f;
  RunEvents::Report(PlayerStepped{m_carPhysics->oilAmount > 0, m_carPhysics->isGrounded(), speed});
  if (m_actionCamera) m_actionCamera->UpdateSteer(m_carPhysics->controls.steer());
}

void PlayerController::Update() {
  if (RunState::isRunStarted()) runTime += Time::deltaTime();
}

void PlayerController::OnDestroy() {
  // Clears the registration only if it is still this car's, so a player car registered since then
  // stays.
  if (TrackManager::playerTransform == transform()) TrackManager::SetPlayerCar(nullptr, 0);
}

}  // namespace ovalon
