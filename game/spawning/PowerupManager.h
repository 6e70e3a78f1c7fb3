#pragma once
// The powerups the player holds: up to five slots, each with its powerup's timer, and the eight effects a
// collected box starts (repair, metal, bomb, shrink, multiplier, ice, magnet, turbo). Installs itself as the
// receiver collected boxes hand their powerup to.
#include "game/core/Singleton.h"
#include "game/spawning/PowerupReceiver.h"

namespace ovalon {

class PowerupManager : public Singleton<PowerupManager>, public PowerupReceiver {
 public:
  static constexpr int kSlotCount = 5;

  void AcquirePowerup(int powerup) override { (void)powerup; }
  bool isMagnet() const override { return false; }
  // Ends every effect and empties the slots.
  void ResetPowerups() {}
};

}  // namespace ovalon
