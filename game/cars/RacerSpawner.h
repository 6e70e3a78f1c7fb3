#pragma once
// What the cars ask of whoever keeps the AI racers and the pickups on the track: whether a racer has left
// the range round the player, where it goes back to, how fast a racer drives down the pit lane, whether a
// car is one of the spawned racers, and clearing the pickups off the track when the player is wrecked. The
// spawner installs itself when it initialises; without one, racers simply keep driving.
#include "game/core/SceneScope.h"

namespace ovalon {

class GameObject;
class RacerController;

class RacerSpawner {
 public:
  virtual ~RacerSpawner() = default;
  virtual bool isOutOfRange(float theta) const = 0;
  virtual void PoolRacer(GameObject* racer) = 0;
  virtual float RandomPitSpeed() const = 0;
  virtual bool isRacer(const GameObject* object) const = 0;
  virtual void PoolAllCollectables() = 0;
  // The racers on the track now, in the order they were spawned (null for a racer without its driver).
  virtual int racersOnTrack() const = 0;
  virtual RacerController* racer(int index) const = 0;

  // The installed spawner (not owned), or null; null again once the scene it was installed for goes.
  static inline ScenePointer<RacerSpawner> current;
};

}  // namespace ovalon
