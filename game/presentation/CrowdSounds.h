#pragma once
// The crowd: one looping sound that follows the active camera. In the middle of the infield it surrounds
// the camera; further out it leans towards the outside of the track, where the stands are (a metre to the
// right of the counter-clockwise direction of travel, narrowing from all round to a quarter turn). It swells
// as the camera nears a stand: loudest beside the terraces, quieter along the open bends.
#include <array>

#include "engine/audio/AudioClip.h"
#include "engine/math/Vector.h"
#include "game/core/Singleton.h"

namespace ovalon {

class AudioSource;
class GameObject;
class Transform;

class CrowdSounds : public Singleton<CrowdSounds> {
 public:
  static constexpr float ThetaDelta = 0.017453292f;  // 1 degree
  // Within this distance of the oval's centre the crowd is all round; beyond, it leans out over as much again.
  static constexpr float surroundDistance = 20.0f;
  static constexpr int maxStands = 4;

  // A stand: an arc (radians, counter-clockwise from `from` to `to`) of the ellipse through its middle row,
  // and how much of the crowd it holds (1 the biggest).
  struct Stand {
    float from = 0, to = 0, xRadius = 0, zRadius = 0, share = 1;
  };

  Transform* m_transform = nullptr;
  AudioSource* m_audioSource = nullptr;
  // The followed camera.
  Transform* target = nullptr;

  // ---- Scene data ----
  AudioClipPtr clip;
  // The crowd's volume beside the biggest stand, and the share of it heard far from every stand.
  float volume = 0.6f;
  float farShare = 0.3f;
  // Closer than nearDistance to a stand it is heard in full; beyond farDistance only the far share is.
  float nearDistance = 8.0f, farDistance = 60.0f;
  std::array<Stand, maxStands> stands{};
  int standCount = 0;

  // Makes the crowd's source (fully positional, on the gameplay channel) and starts the loop.
  void Initialize() override;
  // Follows the first camera inside the rig (none: stays where it is).
  void SetTarget(GameObject* rig);
  void LateUpdate() override;

  // Where the crowd sits for a camera at `camera` and how widely it spreads (degrees).
  static Vector3 Place(Vector3 camera, float& spread);
  // The crowd's volume heard from `camera`.
  float VolumeAt(Vector3 camera) const;
};

}  // namespace ovalon
