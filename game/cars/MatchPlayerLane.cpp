/*
 * Passes the radii of the ellipse at the player's position to the racer, which keeps its last
 * track while there is no player.
 */
#include "game/cars/MatchPlayerLane.h"

#include "game/cars/PlayerController.h"
#include "game/cars/RacerController.h"
#include "game/core/TrackManager.h"

namespace ovalon {

void MatchPlayerLane::OnBeforeFixedUpdate() {
  const TrackManager* track = TrackManager::instance;
  if (!racerController || !track || !TrackManager::playerTransform) return;
  const Ellipse lane = track->GetEllipse(TrackManager::playerTransform->position());
  racerController->SetTrack(lane.xRadius, lane.zRadius);
}

}  // namespace ovalon
