#pragma once
// One-shot positional sounds (crashes, pickups, whooshes) from a fixed pool of 15 sources, and the two mixer
// channels every game sound is routed to. Nothing makes sources during play: a request that finds every
// source busy is dropped.
#include <array>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/math/Vector.h"
#include "game/core/Singleton.h"

namespace ovalon {

class AudioSource;
class GameObject;
class Transform;

class SoundManager : public Singleton<SoundManager> {
 public:
  static constexpr int audioSourceCount = 15;
  static constexpr int sourcePriority = 64;
  static constexpr float minDistance = 5.0f;
  static constexpr float maxDistance = 500.0f;
  // A crash of this strength picks the loudest clip.
  static constexpr float crashStrengthScale = 0.2f;

  // The mixer channels (scene data).
  AudioMixerGroupPtr gameplay;
  AudioMixerGroupPtr music;
  // Crash clips from the weakest to the strongest.
  std::vector<AudioClipPtr> CrashSounds;

  std::array<AudioSource*, audioSourceCount> audioSources{};
  std::array<Transform*, audioSourceCount> audioTransforms{};

  // "Audio Storer" under the manager with the 15 pooled sources "Audio 0" .. "Audio 14".
  void Initialize() override;

  // A fully positional source on `object` with logarithmic fall-off from 5 to 500 m on the gameplay channel
  // (car engines use it too).
  AudioSource* AddGameplaySource(GameObject& object) const;
  // The same source routed to `group` (sounds made before the manager is there route themselves later).
  static AudioSource* AddPositionalSource(GameObject& object, const AudioMixerGroupPtr& group);
  // The first idle pooled source plays the clip at the point; null when all are busy.
  AudioSource* PlayClipAtPoint(const AudioClipPtr& clip, Vector3 point);
  // A crash clip chosen by strength (with a random step either way) played at the point.
  AudioSource* PlayCrashAtPoint(float damage, Vector3 point);
  // The crash clip index for a strength and a random value in [-1, 1] (-1 without clips).
  static int CrashClipIndex(float damage, float randomValue, int clipCount);
  // A flat sound; false when every source is busy.
  bool Play2D(const AudioClipPtr& clip);

 private:
  GameObject* m_storer = nullptr;
};

}  // namespace ovalon
