/*
 * Re-derives the racer's target speed, mass and lane from the player on each call, keeping only
 * the first mass it saw. Nearness is an angle round the track, so it ignores how far apart the
 * lanes are. It picks the mass and, together with the player's lane width, the ellipse to follow.
 */
#include "game/cars/AttackPlayer.h"

#include "engine/physics/Rigidbody.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/cars/RacerController.h"
#include "game/core/MathExtension.h"
#include "game/core/TrackManager.h"

namespace ovalon {

void AttackPlayer::OnBeforeFixedUpdate() {
  TrackManager* track = TrackManager::instance;
  const PlayerController* player = PlayerController::instance;
  if (!racerController || !track || !player || !TrackManager::playerTransform) return;
  racerController->Initialize();
  Rigidbody* body = racerController->m_rigidbody;
  CarPhysics* physics = racerController->m_carPhysics;
  if (!body || !physics) return;
  // 1. The racer's own mass, once.
  if (!m_massKnown) {
    defaultMass = body->mass();
    m_massKnown = true;
  }
  // 2. A little faster than the player.
  physics->speed = player->speed() + speedDifferential;
  // 3, 4. Close to the player?
  const float width = track->GetWidth(TrackManager::playerTransform->position());
  // The multiplier scales the angle: at 2 the limit is about 0.196 radians.
  const float theta = track->GetTheta(racerController->transform()->position());
  const bool near =
      MathExtension::InRangeTheta(theta, track->GetPlayerTheta(), attackDistanceMultiplier * ATTACK_DISTANCE);
  // 5. Light while attacking, heavy otherwise.
  body->SetMass(near && !physics->isWrecked ? defaultMass : 10.0f * defaultMass);
  // 6. The player's lane while attacking.
  const Ellipse lane = track->GetEllipse(near && width < maxWidth ? width : standardWidth);
  // A wrecked racer turns heavy but still gets the player's lane when near.
  racerController->SetTrack(lane.xRadius, lane.zRadius);
}

}  // namespace ovalon
