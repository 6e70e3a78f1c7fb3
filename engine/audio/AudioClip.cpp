/*
 * Holds interleaved samples and copies them in and out by frame offset. Both factories check the
 * format before they call the private constructor, which relies on that when it divides by the
 * channel count. Offsets count frames, while the sample buffer is indexed in floats, so each copy
 * first multiplies by the channels.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Log.h"

namespace ovalon {

namespace {
// Starts at 1, so no clip gets the default id 0. Relaxed order is enough because the ids only have
// to be unique.
std::atomic<uint64_t> g_nextClipId{1};
}

AudioClip::AudioClip(std::string name, std::vector<float> data, int channels, int frequency)
    : m_name(std::move(name)),
      m_data(std::move(data)),
      m_channels(channels),
      m_frequency(frequency),
      m_id(g_nextClipId.fetch_add(1, std::memory_order_relaxed)) {
  m_frames = static_cast<int>(m_data.size() / static_cast<size_t>(m_channels));
  // For 44,100 frames at 44,100 Hz this is 1 second less about 0.0000113.
  m_endTime = length() - 0.5 / std::max(1, m_frequency);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
  if (lengthSamples < 0 || channels < 1 || channels > 2 || frequency <= 0) {
    Log::Error("AudioClip::Create: invalid format for clip '" + name + "'");
    return nullptr;
  }
  std::vector<float> data(static_cast<size_t>(lengthSamples) * static_cast<size_t>(channels), 0.0f);
  // The constructor is private, so std::make_shared could not reach it.
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(data), channels, frequency));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int channels,
                                                  int frequency) {
  if (channels < 1 || channels > 2 || frequency <= 0 || samples.size() % static_cast<size_t>(channels) != 0) {
    Log::Error("AudioClip::FromSamples: invalid format for clip '" + name + "'");
    return nullptr;
  }
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), channels, frequency));
}

bool AudioClip::SetData(std::span<const float> samples, int offsetSamples) {
  // An offset equal to the frame count is accepted and copies nothing.
  if (offsetSamples < 0 || offsetSamples > m_frames) return false;
  size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(m_channels);
  // In a stereo clip of 100 frames, offset 90 starts at float 180, so at most 20 floats are
  // copied.
  size_t count = std::min(samples.size(), m_data.size() - start);
  std::copy_n(samples.begin(), count, m_data.begin() + static_cast<std::ptrdiff_t>(start));
  ++m_version;
  return true;
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
  if (offsetSamples < 0 || offsetSamples > m_frames) return false;
  size_t start = static_cast<size_t>(offsetSamples) * static_cast<size_t>(m_channels);
  size_t count = std::min(out.size(), m_data.size() - start);
  std::copy_n(m_data.begin() + static_cast<std::ptrdiff_t>(start), count, out.begin());
  // Whatever lies past the clip's end is filled with silence, so no old values stay in out.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(count), out.end(), 0.0f);
  return true;
}

float AudioClip::Peak() const {
  float peak = 0.0f;
  for (float s : m_data) peak = std::max(peak, std::fabs(s));
  return peak;
}

}  // namespace ovalon
