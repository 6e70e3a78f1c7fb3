#pragma once
// A sound: interleaved float samples in [-1, 1] at a sample rate. Clips are shared (a source, the sound
// manager's pools and the window's audio device may all hold the same one), so they are made with Create and
// passed around as shared pointers.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ovalon {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  // A silent clip of lengthSamples frames (per channel). Channels 1 or 2; frequency in Hz.
  static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);
  // A clip over the given interleaved samples (their count must be a multiple of channels).
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples, int channels,
                                                int frequency);

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  // Length in seconds.
  float length() const { return m_frequency > 0 ? static_cast<float>(m_frames) / static_cast<float>(m_frequency) : 0.0f; }
  // Frames per channel.
  int samples() const { return m_frames; }
  int channels() const { return m_channels; }
  int frequency() const { return m_frequency; }
  // Where a source playing it stops: less than half a sample before the end (clock steps are floats summed
  // frame by frame). Worked out once, the clip's length never changes.
  double endTime() const { return m_endTime; }

  // All samples, interleaved.
  std::span<const float> data() const { return m_data; }
  // Copies samples into the clip from frame offsetSamples on (clipped at the end); false when out of range.
  bool SetData(std::span<const float> samples, int offsetSamples);
  // Copies samples out of the clip from frame offsetSamples on; false when out of range.
  bool GetData(std::span<float> out, int offsetSamples) const;
  // Gives direct write access for generators; call MarkChanged afterwards.
  std::span<float> mutableData() { return m_data; }
  void MarkChanged() { ++m_version; }

  // A process-unique identity and a counter bumped whenever the samples change (the device re-uploads).
  uint64_t id() const { return m_id; }
  uint32_t version() const { return m_version; }
  // Largest absolute sample value.
  float Peak() const;

 private:
  AudioClip(std::string name, std::vector<float> data, int channels, int frequency);

  std::string m_name;
  std::vector<float> m_data;
  int m_frames = 0;
  int m_channels = 1;
  int m_frequency = 44100;
  uint64_t m_id = 0;
  uint32_t m_version = 0;
  double m_endTime = 0.0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace ovalon
