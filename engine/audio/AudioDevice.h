#pragma once
// Where sound comes out. Every frame the audio system hands the device the voices that should be sounding
// now, each with its final gain, pitch and place relative to the listener; the device makes them heard.
// Headless runs use the null device: playback state is kept by the audio system, so nothing is lost.
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/math/Vector.h"

namespace ovalon {

class AudioClip;

struct AudioVoice {
  // Stable while the same source slot keeps sounding; `serial` changes whenever the sound is (re)started or
  // moved to another place in the clip, so the device knows when to seek.
  uint64_t key = 0;
  uint32_t serial = 0;
  const AudioClip* clip = nullptr;
  float time = 0.0f;   // seconds into the clip now
  float gain = 1.0f;   // volume x mixer x listener volume x distance roll-off
  float pitch = 1.0f;
  // Where the sound comes from: a unit direction in listener space (x right, y up, z ahead), and how much
  // of that direction is heard (0 flat, the same in both ears; 1 fully placed). Distance is already in gain.
  Vector3 direction;
  float pan = 0.0f;
  bool loop = false;
  bool paused = false;  // held by the listener pause (keeps its place)
  int priority = 128;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // True when sound actually comes out.
  virtual bool isOpen() const = 0;
  virtual std::string_view name() const = 0;
  // How many voices can sound at once; the audio system keeps the most important ones.
  virtual int maxVoices() const = 0;
  // The voices of this frame. Voices missing from the list stop.
  virtual void Submit(std::span<const AudioVoice> voices) = 0;
};

// Silence (headless runs, machines without sound).
class NullAudioDevice final : public AudioDevice {
 public:
  bool isOpen() const override { return false; }
  std::string_view name() const override { return "none"; }
  int maxVoices() const override { return 64; }
  void Submit(std::span<const AudioVoice>) override {}
};

}  // namespace ovalon
