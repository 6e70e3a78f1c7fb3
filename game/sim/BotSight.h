#pragma once
// What a bot sees of the road ahead of the player's car: racers, coins, powerup boxes, crates and oil spills
// within sight, in the car's driving direction, each with its lane and how fast the car closes on it.
#include "engine/math/Vector.h"
#include "game/sim/Bot.h"

namespace ovalon {

class TrackManager;

// Fills view.things, view.speed and view.trackWidth for a car at `position` moving at `velocity`.
void SeeTheRoadAhead(const TrackManager& track, Vector3 position, Vector3 velocity, BotView& view);

}  // namespace ovalon
