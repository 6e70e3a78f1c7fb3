/*
 * Supplies the fixture the scene-based audio tests build on. SetUp resets the engine, creates a
 * scene and installs a recording device in the shared audio system; TearDown removes the device
 * and resets again, so no state passes between tests. A test makes sources and listeners with the
 * helpers, steps frames with Run, and reads the voices last submitted from the device.
 */
#pragma once
// A scene with sources for the audio tests, and a device that records what it is handed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace ovalon::test {

class RecordingDevice final : public AudioDevice {
 public:
  // The reserved room lets Submit copy up to 64 voices without allocating, which the allocation
  // test depends on.
  explicit RecordingDevice(int voices = 64) : m_voices(voices) { last.reserve(64); }
  bool isOpen() const override { return true; }
  std::string_view name() const override { return "recorder"; }
  int maxVoices() const override { return m_voices; }
  void Submit(std::span<const AudioVoice> voices) override {
    last.assign(voices.begin(), voices.end());
    ++submits;
  }
  // Returns the first voice for the clip, or null. The pointer refers into last, so the next
  // Submit can invalidate or overwrite it.
  const AudioVoice* Find(const AudioClip* clip) const {
    for (const AudioVoice& v : last)
      if (v.clip == clip) return &v;
    return nullptr;
  }

  std::vector<AudioVoice> last;
  int submits = 0;

 private:
  int m_voices;
};

// A silent clip of the given length (the tests are about timing, not samples).
inline AudioClipPtr SilentClip(float seconds, int frequency = 1000) {
  // Adding 0.5 rounds to the nearest frame, so a product just under 700 still gives 700 frames.
  return AudioClip::Create("clip", static_cast<int>(seconds * static_cast<float>(frequency) + 0.5f), 1, frequency);
}

class AudioSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    scene = SceneManager::CreateScene("Audio");
    auto recorder = std::make_unique<RecordingDevice>(voices);
    // Kept as a plain pointer because ownership moves to the audio system below.
    device = recorder.get();
    AudioSystem::instance().SetDevice(std::move(recorder));
  }
  void TearDown() override {
    AudioSystem::instance().SetDevice(nullptr);
    Engine::Reset();
  }

  AudioSource* MakeSource(const std::string& name, AudioClipPtr clip, Vector3 position = {}) {
    GameObject* go = scene->CreateGameObject(name);
    go->transform()->SetPosition(position);
    auto* source = go->AddComponent<AudioSource>();
    // Each test decides for itself when playback starts.
    source->playOnAwake = false;
    source->clip = std::move(clip);
    return source;
  }
  AudioListener* MakeListener(Vector3 position = {}, Quaternion rotation = {}) {
    GameObject* go = scene->CreateGameObject("Ears");
    go->transform()->SetPositionAndRotation(position, rotation);
    return go->AddComponent<AudioListener>();
  }
  static void Run(double seconds, double dt = 0.02) {
    // Rounds to whole frames, so 0.48 / 0.02 runs 24 even if the division lands just below.
    Engine::RunFrames(static_cast<int>(seconds / dt + 0.5), dt);
  }

  int voices = 64;
  Scene* scene = nullptr;
  RecordingDevice* device = nullptr;
};

}  // namespace ovalon::test
