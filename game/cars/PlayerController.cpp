#include "game/cars/PlayerController.h"

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerInput.h"
#include "game/core/GameplayManager.h"
#include "game/presentation/ActionCamera.h"
#include "game/scoring/ScoreManager.h"

namespace ovalon {

using GM = GameplayManager;

float PlayerController::minSpeed() const {
  if (GM::isDirtTrack()) return minDirtSpeed;
  if (GM::isRightTurnPlaying()) return minRightTurnSpeed;
  return minStandardSpeed;
}
float PlayerController::maxSpeed() const {
  if (GM::isDirtTrack()) return maxDirtSpeed;
  if (GM::isRightTurnPlaying()) return maxRightTurnSpeed;
  return maxStandardSpeed;
}
float PlayerController::baseGrip() const { return GM::isDirtTrack() ? dirtBaseGrip : standardBaseGrip; }
float PlayerController::downforceGrip() const {
  return GM::isDirtTrack() ? dirtDownforceGrip : standardDownforceGrip;
}
float PlayerController::rotationScalingFactor() const {
  return GM::isDirtTrack() ? dirtRotationScaling : standardRotationScaling;
}

float PlayerController::runSeconds() const {
  if (const ScoreManager* score = ScoreManager::instance) return score->timer;
  return runTime;
}

float PlayerController::difficulty() const { return Mathf::Clamp01(runSeconds() / kDifficultyTime); }
float PlayerController::speed() const { return Mathf::Lerp(minSpeed(), maxSpeed(), difficulty()); }

void PlayerController::Initialize() {
  m_carPhysics = GetComponent<CarPhysics>();
  m_rigidbody = GetComponent<Rigidbody>();
  playerTransform = transform();
  runTime = 0.0f;
  if (m_rigidbody) m_rigidbody->SetVelocity(transform()->forward() * minSpeed());
  PlayerInput::FindGraphicRaycaster();
}

float PlayerController::CurrentSteer() const {
  float steer = PlayerInput::IsSteering() ? -1.0f : 0.0f;
  if (m_carPhysics && m_carPhysics->isWrecked) steer = 0.0f;
  if (GM::isRightTurn()) steer = -steer;
  return steer;
}

void PlayerController::FixedUpdate() {
  if (!m_carPhysics) {
    m_carPhysics = GetComponent<CarPhysics>();
    if (!m_carPhysics) return;
  }
  if (controlSpeed) m_carPhysics->speed = speed();
  const float steer = CurrentSteer();
  m_carPhysics->DoUpdate(steer, GM::isRightTurn());
  if (m_actionCamera) m_actionCamera->UpdateSteer(steer);
}

void PlayerController::Update() {
  if (GM::isRunStarted()) runTime += Time::deltaTime();
}

void PlayerController::OnDestroy() {
  if (playerTransform == transform()) playerTransform = nullptr;
}

}  // namespace ovalon
