#pragma once
// Where a collected powerup box hands its powerup, and what the cars and pickups ask of the powerups that
// run: the powerup manager installs itself here, puts the powerup into a slot and starts its effect; it
// tells the coins whether the magnet pulls them and the racers whether the player's touch freezes them.
// Without a receiver a collected box still scores the powerup bonus, counts the pickup and reports it (see
// Powerup).
#include "engine/audio/AudioClip.h"
#include "game/core/SceneScope.h"

namespace ovalon {

class PowerupReceiver {
 public:
  virtual ~PowerupReceiver() = default;
  // Takes the powerup of a collected box (its type, 0-7). The receiver scores the powerup bonus, counts the
  // statistic and tells the sponsors itself.
  virtual void AcquirePowerup(int powerup) = 0;
  // Whether the magnet is pulling coins now.
  virtual bool isMagnet() const = 0;
  // Whether the ice powerup runs: the player's touch freezes a racer, with these sounds (null: none).
  virtual bool isIce() const = 0;
  virtual AudioClipPtr freezeClip() const = 0;
  virtual AudioClipPtr unfreezeClip() const = 0;

  // The installed receiver (not owned), or null; null again once the scene it was installed for goes.
  static inline ScenePointer<PowerupReceiver> current;
};

}  // namespace ovalon
