#pragma once
// The shared test of the pickups on the track: was it the player's car that touched them, during a run?
namespace ovalon {

class Collider;

class Collectables {
 public:
  // True while a run is being played, when the collider's root object is tagged "Player" and the collider
  // is not itself a trigger.
  static bool IsPlayer(const Collider& collider);
};

}  // namespace ovalon
