/*
 * Streams a WAV file whose length is not known until the end: Open writes a header with a data
 * length of 0, Write converts and appends samples while counting them, and Close returns to the
 * start and writes the header again with the real lengths. A failed write is remembered in
 * m_failed, which stops further writes and makes Close return false. The destructor closes the
 * handle without completing the header, so Close must be called first.
 */
#include "engine/audio/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ovalon {

namespace {

// Taken off the 32-bit limit below so that the RIFF length, 36 + dataBytes, cannot wrap.
constexpr int kHeaderBytes = 44;
// The most sample bytes a WAV's 32-bit lengths can describe.
constexpr int64_t kMaxDataBytes = std::numeric_limits<uint32_t>::max() - kHeaderBytes;

// Low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
void Put16(unsigned char* at, uint32_t v) {
  at[0] = static_cast<unsigned char>(v & 0xff);
  at[1] = static_cast<unsigned char>((v >> 8) & 0xff);
}

void Put32(unsigned char* at, uint32_t v) {
  Put16(at, v & 0xffff);
  Put16(at + 2, v >> 16);
}

void Header(unsigned char* h, int channels, int rate, uint32_t dataBytes) {
  std::copy_n("RIFF", 4, h);
  // Counts what follows the tag and this field: 44 - 8 = 36 header bytes, plus the samples.
  Put32(h + 4, 36 + dataBytes);
  std::copy_n("WAVEfmt ", 8, h + 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, static_cast<uint32_t>(channels));
  Put32(h + 24, static_cast<uint32_t>(rate));
  Put32(h + 28, static_cast<uint32_t>(rate * channels * 2));
  Put16(h + 32, static_cast<uint32_t>(channels * 2));
  Put16(h + 34, 16);
  std::copy_n("data", 4, h + 36);
  Put32(h + 40, dataBytes);
}

}  // namespace

WavWriter::~WavWriter() {
  if (m_file) std::fclose(m_file);
}

int16_t WavWriter::ToPcm(float sample) {
  // std::clamp would let NaN through, and lround has no defined result for it.
  if (!(sample == sample)) return 0;  // NaN
  const float clipped = std::clamp(sample, -1.0f, 1.0f);
  // 0.5 gives 16383.5, rounded away from zero to 16384; -1 gives -32767, so -32768 is never
  // produced.
  return static_cast<int16_t>(std::lround(clipped * 32767.0f));
}

bool WavWriter::Open(const std::string& path, int channels, int sampleRate, std::string* error) {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  m_path = path;
  m_channels = channels;
  m_sampleRate = sampleRate;
  m_samples = 0;
  m_failed = false;
  if (channels < 1 || channels > 2 || sampleRate <= 0) {
    if (error) *error = "cannot write " + path + ": unsupported sound format";
    return false;
  }
  m_file = std::fopen(path.c_str(), "wb");
  if (!m_file) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  unsigned char header[kHeaderBytes];
  Header(header, channels, sampleRate, 0);
  if (std::fwrite(header, 1, sizeof header, m_file) != sizeof header) m_failed = true;
  m_bytes.reserve(8192);
  return true;
}

bool WavWriter::Write(std::span<const float> samples) {
  if (!m_file || m_failed) return false;
  // m_samples counts every channel's samples, at 2 bytes each; testing before the write keeps the
  // length in range.
  if ((m_samples + static_cast<int64_t>(samples.size())) * 2 > kMaxDataBytes) {
    m_failed = true;
    return false;
  }
  m_bytes.resize(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) Put16(&m_bytes[2 * i], static_cast<uint16_t>(ToPcm(samples[i])));
  if (std::fwrite(m_bytes.data(), 1, m_bytes.size(), m_file) != m_bytes.size()) m_failed = true;
  m_samples += static_cast<int64_t>(samples.size());
  return !m_failed;
}

bool WavWriter::Close(std::string* error) {
  if (!m_file) return true;
  bool ok = !m_failed;
  unsigned char header[kHeaderBytes];
  Header(header, m_channels, m_sampleRate, static_cast<uint32_t>(m_samples * 2));
  if (ok && (std::fseek(m_file, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, m_file) != sizeof header))
    ok = false;
  if (std::fclose(m_file) != 0) ok = false;
  m_file = nullptr;
  if (!ok && error) *error = "could not write the sound to " + m_path;
  return ok;
}

}  // namespace ovalon
