#pragma once
// A sound emitter on an object. Its playback state (playing, paused, place in the clip) is kept here and
// advanced by the audio system with the engine's real-time clock, so game code that waits for a clip to end
// behaves the same with or without a sound card.
#include <array>
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Behaviour.h"

namespace ovalon {

enum class AudioRolloffMode { Logarithmic, Linear };

class AudioSource : public Behaviour {
 public:
  static constexpr int kMaxOneShots = 8;

  AudioSource();
  ~AudioSource() override;

  AudioClipPtr clip;
  float volume = 1.0f;        // 0..1
  float pitch = 1.0f;         // playback speed; 2 plays twice as fast (and an octave higher); 0 holds
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;    // play when the source becomes enabled
  bool ignoreListenerPause = false;
  float spatialBlend = 0.0f;  // 0 flat (the same everywhere), 1 fully positional
  float spread = 0.0f;        // degrees, 0..360: how widely a positional sound is spread around the listener
  float minDistance = 1.0f;   // full volume up to here
  float maxDistance = 500.0f; // no further fall-off beyond here
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  int priority = 128;         // 0 most important .. 256 least; decides who sounds when voices run out
  AudioMixerGroupPtr outputAudioMixerGroup;

  // Plays the clip from the start (or from the place set with SetTime while stopped); restarts a sound
  // that is playing or paused.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays a clip over whatever the source is playing, without touching clip or time. Up to kMaxOneShots at
  // once; beyond that the one furthest along gives way. One-shots pause and stop with the source.
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);

  // Playing or sounding a one-shot, and not paused (the listener pause does not count: a held source is
  // still playing).
  bool isPlaying() const;
  // Seconds into the clip.
  float time() const { return static_cast<float>(m_time); }
  void SetTime(float seconds);

  // Gain of a positional sound at a distance (1 inside minDistance).
  static float RolloffGain(AudioRolloffMode mode, float distance, float minDistance, float maxDistance);
  // Whether the listener pause holds this source now.
  bool isHeldByListenerPause() const;

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;
  void OnDestroyInternal() override;

 private:
  friend class AudioSystem;
  struct OneShot {
    AudioClipPtr clip;
    double time = 0.0;
    float volumeScale = 1.0f;
    uint32_t serial = 0;
  };

  // Moves playback on by dt seconds of real time.
  void Advance(double dt);
  // Playing its clip or a one-shot (the audio system asks every source every frame).
  bool hasSound() const { return m_playing || m_oneShotCount > 0; }

  uint64_t m_uid;
  bool m_playing = false;
  bool m_paused = false;
  double m_time = 0.0;
  uint32_t m_serial = 0;
  int m_oneShotCount = 0;
  std::array<OneShot, kMaxOneShots> m_oneShots{};
  int m_systemIndex = -1;  // place in the audio system's list while registered
};

}  // namespace ovalon
