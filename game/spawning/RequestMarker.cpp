/*
 * Checks each frame whether its object is the sponsor objective, passing the marker it holds to
 * the graphics manager and keeping the pointer that comes back.
 */
#include "game/spawning/RequestMarker.h"

#include "game/presentation/GraphicsManager.h"
#include "game/sponsors/Sponsors.h"

namespace ovalon {

void RequestMarker::Update() {
  GraphicsManager* gm = GraphicsManager::instance;
  if (!gm) return;
  if (Sponsors::IsObjective(gameObject())) objectiveMarker = gm->RequestObjectiveMarker(objectiveMarker, transform());
  else if (objectiveMarker) objectiveMarker = gm->PoolMarker(objectiveMarker);
}

void RequestMarker::OnDisable() {
  if (objectiveMarker)
    if (GraphicsManager* gm = GraphicsManager::instance) objectiveMarker = gm->PoolMarker(objectiveMarker);
  // Cleared even when no manager is left to pool it.
  objectiveMarker = nullptr;
}

}  // namespace ovalon
