#pragma once
// Writes sound to a WAV file as it is made: 16-bit PCM, interleaved channels. The header's lengths are
// filled in when the file is closed. Samples in [-1, 1] are rounded to the nearest step (those beyond are
// clipped), so the same samples always give the same bytes.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace ovalon {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Starts the file (replacing one that is there). False with a message.
  bool Open(const std::string& path, int channels, int sampleRate, std::string* error);
  // Appends interleaved samples; false once a write has failed.
  bool Write(std::span<const float> samples);
  // Completes the header and closes the file. False with a message when anything failed to be written.
  bool Close(std::string* error);

  bool isOpen() const { return m_file != nullptr; }
  // Frames written so far.
  int64_t frames() const { return m_samples / (m_channels > 0 ? m_channels : 1); }

  // The 16-bit value of a sample.
  static int16_t ToPcm(float sample);

 private:
  std::FILE* m_file = nullptr;
  std::string m_path;
  int m_channels = 0;
  int m_sampleRate = 0;
  int64_t m_samples = 0;
  bool m_failed = false;
  std::vector<unsigned char> m_bytes;
};

}  // namespace ovalon
