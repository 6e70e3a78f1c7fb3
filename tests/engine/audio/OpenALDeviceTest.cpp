#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/AllocationCounter.h"
#include "AudioTestSupport.h"
#include "engine/audio/AudioSynth.h"
#include "engine/audio/OpenALDevice.h"
#include "engine/core/Log.h"

namespace ovalon::test {
namespace {

// OpenAL Soft's silent output: the whole OpenAL path runs here and in CI, where there is no sound card.
// (Set before OpenAL reads its configuration, on first use.) Not in the child process of the quiet test
// below, which opens the machine's own output as the window does.
const bool g_probeChild = std::getenv("OVALON_AUDIO_PROBE") != nullptr;
const bool g_silentOutput = [] { return g_probeChild || setenv("ALSOFT_DRIVERS", "null", 1) == 0; }();

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Without a sound card, opening the default output (the window does it at start) puts one line in the log
// and nothing else on stderr: none of libasound's "ALSA lib ..." errors, none of OpenAL's own.
TEST(OpenALDeviceQuiet, WithoutASoundCardTheLogHasOneLineAboutTheSound) {
  if (g_probeChild) {
    OpenALDevice device;
    return;
  }
  if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has sound devices";
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  ASSERT_FALSE(ec);
  const std::string err =
      (std::filesystem::temp_directory_path() / ("ovalon-audio-probe-" + std::to_string(getpid()))).string();
  const std::string command = "env -u ALSOFT_DRIVERS -u ALSOFT_LOGLEVEL OVALON_AUDIO_PROBE=1 "
                              "ASAN_OPTIONS=detect_leaks=0 '" + self +
                              "' --gtest_filter=OpenALDeviceQuiet.* >/dev/null 2>'" + err + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string text = ReadAll(err);
  std::filesystem::remove(err, ec);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_EQ(text.rfind("Audio: ", 0), 0u) << text;
  EXPECT_NE(text.find("sound is off"), std::string::npos) << text;
}

TEST(OpenALDevice, AnOutputThatCannotOpenFallsBackToSilence) {
  ASSERT_TRUE(g_silentOutput);
  LogCapture log;
  {
    OpenALDevice device("no such sound card");
    EXPECT_FALSE(device.isOpen());
    EXPECT_EQ(device.name(), "none");
    EXPECT_EQ(device.maxVoices(), 0);
    AudioClipPtr clip = AudioSynth::Tone(440, 0.1f);
    AudioVoice voice;
    voice.key = 1;
    voice.clip = clip.get();
    device.Submit({&voice, 1});
    EXPECT_EQ(device.activeVoiceCount(), 0);
    EXPECT_FALSE(device.Voice(1).found);
  }
  EXPECT_TRUE(log.Contains("no sound output could be opened ('no such sound card'); sound is off")) << log.text();
}

TEST(OpenALDevice, TheSystemPlaysOnWhenTheWindowsOutputIsMissing) {
  // What the window does: hand the system an OpenAL device, whatever became of it.
  LogCapture log;
  Engine::Reset();
  AudioSystem::instance().SetDevice(std::make_unique<OpenALDevice>("no such sound card"));
  Scene* scene = SceneManager::CreateScene("Silent");
  auto* source = scene->CreateGameObject("Speaker")->AddComponent<AudioSource>();
  source->clip = AudioSynth::Tone(440, 0.5f);
  source->Play();
  Engine::RunFrames(24, 0.02);
  EXPECT_TRUE(source->isPlaying());
  Engine::RunFrames(1, 0.02);
  EXPECT_FALSE(source->isPlaying());
  AudioSystem::instance().SetDevice(nullptr);
  Engine::Reset();
}

class OpenALOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(g_silentOutput);
    device = std::make_unique<OpenALDevice>("", 4);
    if (!device->isOpen()) GTEST_SKIP() << "OpenAL Soft's null output is not available";
    clip = AudioSynth::Tone(440, 2.0f);
  }
  AudioVoice Voice(uint64_t key, float gain = 0.5f) const {
    AudioVoice v;
    v.key = key;
    v.serial = 1;
    v.clip = clip.get();
    v.gain = gain;
    v.pitch = 1.25f;
    return v;
  }

  std::unique_ptr<OpenALDevice> device;
  AudioClipPtr clip;
};

TEST_F(OpenALOutputTest, VoicesStartFollowPauseAndStop) {
  EXPECT_EQ(device->maxVoices(), 4);
  AudioVoice v = Voice(7);
  v.time = 1.0f;
  device->Submit({&v, 1});
  OpenALDevice::VoiceState s = device->Voice(7);
  ASSERT_TRUE(s.found);
  EXPECT_TRUE(s.playing);
  EXPECT_FLOAT_EQ(s.gain, 0.5f);
  EXPECT_FLOAT_EQ(s.pitch, 1.25f);
  EXPECT_NEAR(s.offset, 1.0f, 0.2f);  // started where the game's clock is
  EXPECT_EQ(device->bufferCount(), 1);

  v.paused = true;
  v.gain = 0.25f;
  device->Submit({&v, 1});
  s = device->Voice(7);
  EXPECT_TRUE(s.paused);
  EXPECT_FLOAT_EQ(s.gain, 0.25f);
  v.paused = false;
  device->Submit({&v, 1});
  EXPECT_TRUE(device->Voice(7).playing);

  device->Submit({});
  EXPECT_FALSE(device->Voice(7).found);
  EXPECT_EQ(device->activeVoiceCount(), 0);
  // The clip's samples stay loaded while the clip lives, and go with it.
  EXPECT_EQ(device->bufferCount(), 1);
  clip.reset();
  device->Submit({});
  EXPECT_EQ(device->bufferCount(), 0);
}

TEST_F(OpenALOutputTest, DirectionsComeOutOnTheRightSide) {
  struct Case {
    Vector3 direction;
    float pan;
    Vector3 expected;  // OpenAL's space: x right, y up, -z ahead
  } cases[] = {
      {{1, 0, 0}, 1.0f, {1, 0, 0}},
      {{0, 0, 1}, 1.0f, {0, 0, -1}},
      {{-1, 0, 0}, 0.0f, {0, 0, 0}},  // flat: no place
  };
  for (const Case& c : cases) {
    AudioVoice v = Voice(3);
    v.direction = c.direction;
    v.pan = c.pan;
    device->Submit({&v, 1});
    OpenALDevice::VoiceState s = device->Voice(3);
    EXPECT_NEAR(s.position.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(s.position.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(s.position.z, c.expected.z, 1e-5f);
  }
  // Half placed: still on the right, less so.
  AudioVoice v = Voice(3);
  v.direction = {1, 0, 0};
  v.pan = 0.5f;
  device->Submit({&v, 1});
  OpenALDevice::VoiceState s = device->Voice(3);
  EXPECT_GT(s.position.x, 0.1f);
  EXPECT_LT(s.position.x, 0.9f);
}

TEST_F(OpenALOutputTest, ARestartSeeksAndExtraVoicesWait) {
  AudioVoice voices[6];
  for (int i = 0; i < 6; ++i) voices[i] = Voice(static_cast<uint64_t>(10 + i));
  device->Submit(voices);
  EXPECT_EQ(device->activeVoiceCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(device->Voice(static_cast<uint64_t>(10 + i)).found) << i;
  EXPECT_FALSE(device->Voice(15).found);
  // When earlier voices end, the waiting ones get their slots.
  device->Submit({voices + 3, 3});
  EXPECT_TRUE(device->Voice(15).found);
  EXPECT_FALSE(device->Voice(10).found);

  voices[4].serial = 2;  // played again, from 1.5 s in
  voices[4].time = 1.5f;
  device->Submit({voices + 3, 3});
  EXPECT_NEAR(device->Voice(14).offset, 1.5f, 0.2f);
}

TEST_F(OpenALOutputTest, TheSystemDrivesTheOutput) {
  Engine::Reset();
  OpenALDevice* output = device.get();
  AudioSystem::instance().SetDevice(std::move(device));
  Scene* scene = SceneManager::CreateScene("Speakers");
  auto* source = scene->CreateGameObject("Speaker")->AddComponent<AudioSource>();
  source->clip = clip;
  source->loop = true;
  source->Play();
  Engine::RunFrames(3, 0.02);
  EXPECT_EQ(output->activeVoiceCount(), 1);
  source->Stop();
  Engine::RunFrames(1, 0.02);
  EXPECT_EQ(output->activeVoiceCount(), 0);
  AudioSystem::instance().SetDevice(nullptr);
  Engine::Reset();
}

TEST_F(OpenALOutputTest, SteadyPlaybackAllocatesNothing) {
  AudioVoice voices[4];
  for (int i = 0; i < 4; ++i) voices[i] = Voice(static_cast<uint64_t>(20 + i));
  device->Submit(voices);
  AllocationCounter::Scope counter;
  for (int frame = 0; frame < 100; ++frame) {
    for (AudioVoice& v : voices) v.time += 0.01f;
    voices[frame % 4].paused = frame % 3 == 0;
    device->Submit(voices);
  }
  EXPECT_EQ(counter.count(), 0);
}

}  // namespace
}  // namespace ovalon::test

namespace ovalon::test {
namespace {

// The offline output: the voices handed to it are mixed into memory on demand, placed left and right, the
// same samples every time.
TEST(OpenALLoopback, MixesTheVoicesIntoMemoryTheSameEveryTime) {
  const AudioClipPtr tone = AudioSynth::Tone(441.0f, 1.0f, Waveform::Sine, 0.5f);
  auto render = [&](Vector3 direction, float pan) {
    std::string error;
    std::unique_ptr<OpenALDevice> device = OpenALDevice::Loopback(44100, 8, &error);
    EXPECT_TRUE(device) << error;
    if (!device) return std::vector<float>{};
    EXPECT_TRUE(device->isLoopback());
    EXPECT_EQ(device->sampleRate(), 44100);
    AudioVoice v;
    v.key = 5;
    v.serial = 1;
    v.clip = tone.get();
    v.gain = 0.5f;
    v.loop = true;
    v.direction = direction;
    v.pan = pan;
    device->Submit({&v, 1});
    std::vector<float> out(2 * 11025);
    device->Render(out);
    return out;
  };
  auto rms = [](const std::vector<float>& x, size_t channel) {
    double sum = 0;
    for (size_t i = channel + 2 * 2000; i < x.size(); i += 2) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(x.size() / 2 - 2000));
  };
  const std::vector<float> flat = render({}, 0.0f);
  ASSERT_FALSE(flat.empty());
  // Heard in both ears alike, at the voice's gain (a 0.5 sine at half gain: an RMS of about 0.18 in all).
  EXPECT_NEAR(rms(flat, 0), rms(flat, 1), 1e-4);
  EXPECT_GT(rms(flat, 0) * std::sqrt(2.0), 0.1);
  EXPECT_LT(rms(flat, 0) * std::sqrt(2.0), 0.25);
  // 441 Hz: a hundred samples a cycle, so the signal a cycle on is the signal now.
  double periodic = 0, energy = 0;
  for (size_t i = 2 * 4000; i + 200 < flat.size(); i += 2) {
    periodic += std::fabs(flat[i + 200] - flat[i]);
    energy += std::fabs(flat[i]);
  }
  EXPECT_LT(periodic, 0.02 * energy);
  // Placed on the right: louder on the right.
  const std::vector<float> right = render({1, 0, 0}, 1.0f);
  EXPECT_GT(rms(right, 1), 2 * rms(right, 0));
  EXPECT_EQ(render({1, 0, 0}, 1.0f), right);
  // Other outputs have nothing to render.
  OpenALDevice window("no such sound card");
  std::vector<float> none(64, 1.0f);
  window.Render(none);
  EXPECT_FALSE(window.isLoopback());
  EXPECT_EQ(none, std::vector<float>(64, 0.0f));
}

}  // namespace
}  // namespace ovalon::test
