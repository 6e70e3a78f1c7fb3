#pragma once
// Mixer groups: every source can be routed to a group; a group's "Volume" (in decibels) scales all of its
// sources and the groups below it. The game creates the groups it needs by name (gameplay sounds, music), and
// the settings menu drives their volumes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ovalon {

class AudioMixer;

class AudioMixerGroup {
 public:
  // Volumes at or below this are silence (the settings menu uses -1000 for "off").
  static constexpr float kSilentDb = -80.0f;

  // Decibels to a linear gain, 10^(dB/20); kSilentDb and below give exactly 0.
  static float DbToGain(float dB);
  // Linear gain to decibels; 0 gives kSilentDb.
  static float GainToDb(float gain);

  const std::string& name() const { return m_name; }
  AudioMixerGroup* parent() const { return m_parent.get(); }
  // The mixer the group belongs to; null once that mixer is gone.
  AudioMixer* audioMixer() const { return m_mixer; }

  // The group's parameters by name; "Volume" (dB) is the one every group has. False for an unknown name.
  bool SetFloat(std::string_view parameter, float value);
  bool GetFloat(std::string_view parameter, float& value) const;

  void SetVolumeDb(float dB);
  float volumeDb() const { return m_volumeDb; }
  // The linear gain of this group and every group above it.
  float gain() const;

  AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent, AudioMixer* mixer);

 private:
  friend class AudioMixer;
  std::string m_name;
  std::shared_ptr<AudioMixerGroup> m_parent;  // keeps the chain alive while a source holds a group
  AudioMixer* m_mixer;
  float m_volumeDb = 0.0f;
  float m_ownGain = 1.0f;
};

using AudioMixerGroupPtr = std::shared_ptr<AudioMixerGroup>;

class AudioMixer {
 public:
  // A mixer with its "Master" group.
  explicit AudioMixer(std::string name = "Mixer");
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;
  ~AudioMixer();

  const std::string& name() const { return m_name; }
  const AudioMixerGroupPtr& master() const { return m_groups.front(); }

  // A new group under parent (the master when none). Its volume is exposed as name + "Volume", so
  // CreateGroup("Music") can be driven by SetFloat("MusicVolume", dB). A name already used returns that group.
  AudioMixerGroupPtr CreateGroup(std::string name, const AudioMixerGroupPtr& parent = nullptr);
  // The group of that name, or null.
  AudioMixerGroupPtr FindGroup(std::string_view name) const;
  const std::vector<AudioMixerGroupPtr>& groups() const { return m_groups; }

  // Exposes a group's volume under another parameter name.
  void ExposeVolume(const AudioMixerGroupPtr& group, std::string parameter);
  // Exposed parameters by name (dB). False for an unknown name.
  bool SetFloat(std::string_view parameter, float value);
  bool GetFloat(std::string_view parameter, float& value) const;

 private:
  struct Exposed {
    std::string parameter;
    AudioMixerGroupPtr group;
  };
  const Exposed* FindExposed(std::string_view parameter) const;

  std::string m_name;
  std::vector<AudioMixerGroupPtr> m_groups;
  std::vector<Exposed> m_exposed;
};

}  // namespace ovalon
