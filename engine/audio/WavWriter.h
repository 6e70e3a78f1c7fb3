#pragma once
// Writes sound to a WAV file as it is made: 16-bit PCM, interleaved channels. The header's lengths are
// filled in when the file is closed. The file is written whole or not at all: the sound goes to a new file
// beside the target, which takes the target's place only when everything was written (a target that is not
// a regular file is refused). Samples in [-1, 1] are rounded to the nearest step (those beyond are
// clipped), so the same samples always give the same bytes.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "engine/core/FileOutput.h"

namespace ovalon {

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Starts the file (it replaces one that is there once closed). False with a message.
  bool Open(const std::string& path, int channels, int sampleRate, std::string* error);
  // Appends interleaved samples; false once a write has failed.
  bool Write(std::span<const float> samples);
  // Completes the header and puts the file in place. False with a message when anything failed to be
  // written (the target is then left as it was).
  bool Close(std::string* error);
  // Drops what was written; the target is left as it was.
  void Abandon();

  bool isOpen() const { return m_out.isOpen(); }
  // Frames written so far.
  int64_t frames() const { return m_samples / (m_channels > 0 ? m_channels : 1); }

  // The 16-bit value of a sample.
  static int16_t ToPcm(float sample);

 private:
  FileOutput m_out;
  std::string m_path;
  int m_channels = 0;
  int m_sampleRate = 0;
  int64_t m_samples = 0;
  bool m_failed = false;
  std::vector<unsigned char> m_bytes;
};

}  // namespace ovalon
