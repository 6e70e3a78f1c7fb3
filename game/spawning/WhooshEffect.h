#pragma once
// On a track-side object: a racer rushing through its trigger plays a whoosh and gives the object (its
// `shakeTarget`) a short shake that dies away.
#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Transform;

class WhooshEffect : public Behaviour {
 public:
  AudioClipPtr Whoosh;
  Transform* shakeTarget = nullptr;
  float shakeAmount = 0.0f;
  // The target's local position when the component started.
  Vector3 startPosition;
  double startTime = 0.0;

  // The target's height offset from its start position for a shake amount and the seconds since the
  // whoosh.
  static float ShakeOffset(float amount, double elapsed);

  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace ovalon
