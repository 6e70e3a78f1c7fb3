#pragma once
// The window's sound output through OpenAL Soft. When no output can be opened (no sound card, no server) it
// logs once and stays silent; the game plays on the same way.
//
// The loopback form plays into memory instead: nothing is heard, and Render mixes the next stretch of sound
// on demand (stereo at a fixed rate), so a run's sound can be written to a file frame by frame, the same
// bytes for the same run.
#include <memory>
#include <span>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace ovalon {

class OpenALDevice final : public AudioDevice {
 public:
  // Opens the named output, or the system's default when the name is empty.
  explicit OpenALDevice(const std::string& outputName = {}, int voices = 96);
  // A loopback output mixing stereo at sampleRate; null with a message when OpenAL Soft cannot make one.
  static std::unique_ptr<OpenALDevice> Loopback(int sampleRate, int voices, std::string* error);
  ~OpenALDevice() override;
  OpenALDevice(const OpenALDevice&) = delete;
  OpenALDevice& operator=(const OpenALDevice&) = delete;

  bool isOpen() const override;
  std::string_view name() const override;
  int maxVoices() const override;
  void Submit(std::span<const AudioVoice> voices) override;

  // What the output is doing (tests, diagnostics).
  struct VoiceState {
    bool found = false;
    bool playing = false;
    bool paused = false;
    float gain = 0.0f;
    float pitch = 0.0f;
    float offset = 0.0f;  // seconds into the clip
    Vector3 position;     // where the output places it (OpenAL's listener space)
  };
  VoiceState Voice(uint64_t key) const;
  int activeVoiceCount() const;
  int bufferCount() const;

  // Loopback only: the rate and the next out.size() / 2 frames of the mix (interleaved left, right), as
  // the voices last submitted sound from where the previous call left them. Silence for other outputs.
  bool isLoopback() const;
  int sampleRate() const;
  void Render(std::span<float> stereo);

 private:
  struct LoopbackTag {};
  explicit OpenALDevice(LoopbackTag);
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace ovalon
