#pragma once
// Runs sound in the frame: after every Update it moves all playing sources on by the frame's real-time dt
// (pitch scales the step; sources stop at the end of their clip unless looping; the listener pause holds
// all but the sources that ignore it), and after LateUpdate, when cameras and listeners have moved, it
// works out every voice's gain and direction and hands them to the audio device (when one is open: into
// silence nothing is mixed).
//
// It registers itself with the engine the first time a source or listener is enabled. The window gives it
// an OpenAL device; until then (and headless) it plays into silence.
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/EngineSystem.h"

namespace ovalon {

class AudioSource;
class AudioListener;

class AudioSystem final : public EngineSystem {
 public:
  // Runs after the other systems' updates.
  static constexpr int kOrder = 500;

  static AudioSystem& instance();

  // Replaces the output; null goes back to silence.
  void SetDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice& device() const { return *m_device; }

  // The frame's two steps (the engine calls them; tests may too).
  void Advance(double dt);
  void Mix();

  // The voices handed to the device by the last Mix, most important first when voices ran short.
  std::span<const AudioVoice> voices() const { return m_voices; }
  int sourceCount() const { return static_cast<int>(m_sources.size()); }
  // The enabled sources, in no particular order.
  std::span<AudioSource* const> sources() const { return m_sources; }
  // The listener positional sounds are heard from (the first enabled one), or null.
  AudioListener* listener() const { return m_listeners.empty() ? nullptr : m_listeners.front(); }

  void OnUpdate(float dt) override;
  void OnLateUpdate() override;
  void OnReset() override;

 private:
  friend class AudioSource;
  friend class AudioListener;
  AudioSystem();
  void EnsureRegistered();
  void Add(AudioSource* source);
  void Remove(AudioSource* source);
  void Add(AudioListener* listener);
  void Remove(AudioListener* listener);

  bool m_registered = false;
  std::unique_ptr<AudioDevice> m_device;
  std::vector<AudioSource*> m_sources;
  std::vector<AudioListener*> m_listeners;
  std::vector<AudioVoice> m_voices;
};

}  // namespace ovalon
