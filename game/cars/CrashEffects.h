#pragma once
// On every car: turns impacts into sparks at the contact points and a crash sound whose strength follows the
// impact.
#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace ovalon {

class Collision;
class Rigidbody;

class CrashEffects : public Behaviour {
 public:
  // Relative speed (m/s) above which a contact throws sparks.
  static constexpr float kSparkSpeed = 3.0f;
  // Crash sounds of one car are at least this far apart (game seconds).
  static constexpr float kSoundBlock = 0.1f;

  Transform* m_transform = nullptr;
  Rigidbody* m_rigidbody = nullptr;
  bool canPlaySound = true;

  // The strength of an impact: the summed weighted closing speeds of its contacts times 0.007.
  float ImpactStrength(const Collision& collision) const;

  void Awake() override;
  void OnEnable() override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  Routine BlockSound();
};

}  // namespace ovalon
