#pragma once
// A coin on the track: the player's car driving through it collects 25 cash and 10 points (both under the
// run multiplier). While the magnet powerup runs, coins within 50 m fly towards the car, the nearest fastest.
#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

namespace ovalon {

class Rigidbody;
class Transform;

class Coin : public Behaviour {
 public:
  static constexpr int defaultValue = 25;
  static constexpr int coinValue = 25;
  static constexpr int scoreValue = 10;
  static constexpr float magnetRange = 50.0f;
  static constexpr float sqrMagnetRange = 2500.0f;
  static constexpr float maxMovementSpeed = 200.0f;

  AudioClipPtr sound;
  // The coin's kinematic body (scene data; looked up when missing).
  Rigidbody* m_rigidbody = nullptr;
  Transform* m_transform = nullptr;

  // The magnet's pull, units per second, at a squared distance from the car: 200 next to it, falling to 0 at
  // 50 m; 0 beyond.
  static float MagnetSpeed(float sqrDistance);
  // Pays the coin out and hands it back to the spawner.
  void Collect();

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace ovalon
