/*
 * Checks a source's playback clock and the voices that reach the device. The scene tests start
 * sources, step time in fixed frames, then read isPlaying and time from the source or the last
 * batch of voices from the recording device. The two views differ on purpose: a source can be
 * playing and keep its clock moving while it has no voice. Expected end points sit on whole
 * frames, so a check one frame earlier shows that a sound did not stop too soon. The allocation
 * test advances and mixes the audio system directly instead of running engine frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/AllocationCounter.h"
#include "AudioTestSupport.h"
#include "engine/audio/AudioMixer.h"

namespace ovalon::test {
namespace {

using AudioSourceTest = AudioSceneTest;

TEST_F(AudioSourceTest, AClipOfOneSecondStopsOneSecondAfterPlay) {
  for (double dt : {1.0 / 60.0, 0.02, 0.05, 0.1, 0.25}) {
    AudioSource* source = MakeSource("One second", SilentClip(1.0f));
    source->Play();
    // Rounded because 1 / dt may land just below a whole number. At dt 0.02 this is 50 frames:
    // after 49 the clock reads 0.98, and the 50th ends the clip and puts the time back to 0.
    const int frames = static_cast<int>(std::lround(1.0 / dt));
    Engine::RunFrames(frames - 1, dt);
    EXPECT_TRUE(source->isPlaying()) << dt;
    EXPECT_NEAR(source->time(), (frames - 1) * dt, 1e-4) << dt;
    Engine::RunFrames(1, dt);
    EXPECT_FALSE(source->isPlaying()) << dt;
    EXPECT_EQ(source->time(), 0.0f) << dt;
  }
}

TEST_F(AudioSourceTest, ListenerPauseHoldsAllButTheSourcesThatIgnoreIt) {
  AudioSource* sound = MakeSource("Sound", SilentClip(1.0f));
  AudioSource* music = MakeSource("Music", SilentClip(3.0f));
  music->ignoreListenerPause = true;
  sound->Play();
  music->Play();
  Run(0.5);

  // The game's pause: frozen game time and paused audio; the music plays on.
  Time::SetTimeScale(0.0f);
  AudioListener::pause = true;
  // The music goes from 0.5 to 2.5 s although the time scale is 0, so the audio clock must not
  // follow scaled game time.
  Run(2.0);
  EXPECT_TRUE(sound->isPlaying());  // held, not stopped
  EXPECT_NEAR(sound->time(), 0.5f, 1e-4f);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 2.5f, 1e-4f);
  const AudioVoice* held = device->Find(sound->clip.get());
  const AudioVoice* playing = device->Find(music->clip.get());
  ASSERT_TRUE(held && playing);
  EXPECT_TRUE(held->paused);
  EXPECT_FALSE(playing->paused);

  Time::SetTimeScale(1.0f);
  AudioListener::pause = false;
  // The held sound resumes at 0.5 s, reaches 0.98 here and ends with the next frame. The music
  // gets to 2.98 s and ends in that same frame.
  Run(0.48);
  EXPECT_TRUE(sound->isPlaying());
  Run(0.02);
  EXPECT_FALSE(sound->isPlaying());
  EXPECT_FALSE(music->isPlaying());
}

TEST_F(AudioSourceTest, PitchScalesHowFastTheClipRuns) {
  const double dt = 0.02;
  for (float pitch : {2.0f, 0.5f, 1.5f}) {
    AudioSource* source = MakeSource("Pitched", SilentClip(1.0f));
    source->pitch = pitch;
    source->Play();
    // At pitch 1.5 the clip needs 33.3 frames, so it ends in the 34th. The small subtraction keeps
    // an exact count, such as 25 at pitch 2, from being rounded up to 26 by floating-point error.
    const int frames = static_cast<int>(std::ceil(1.0 / pitch / dt - 1e-6));
    Engine::RunFrames(frames - 1, dt);
    EXPECT_TRUE(source->isPlaying()) << pitch;
    EXPECT_NEAR(source->time(), (frames - 1) * dt * pitch, 1e-4) << pitch;
    Engine::RunFrames(1, dt);
    EXPECT_FALSE(source->isPlaying()) << pitch;
  }
  // Pitch 0 holds the sound where it is.
  AudioSource* held = MakeSource("Held", SilentClip(1.0f));
  held->Play();
  Run(0.2);
  held->pitch = 0.0f;
  Run(2.0);
  EXPECT_TRUE(held->isPlaying());
  EXPECT_NEAR(held->time(), 0.2f, 1e-4f);
}

TEST_F(AudioSourceTest, ALoopKeepsPlayingAndWrapsItsTime) {
  AudioSource* source = MakeSource("Loop", SilentClip(1.0f));
  source->loop = true;
  source->Play();
  Run(2.5);
  EXPECT_TRUE(source->isPlaying());
  // Two full passes and half of the third.
  EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
  // Turning the loop off lets it run out at the end of the current pass.
  source->loop = false;
  // The current pass stands at 0.5 s, so it reaches 0.98 here and runs out one frame later.
  Run(0.48);
  EXPECT_TRUE(source->isPlaying());
  Run(0.02);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PauseStopPlayAndTime) {
  AudioSource* source = MakeSource("Controls", SilentClip(1.0f));
  source->Play();
  Run(0.3);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  Run(1.0);
  EXPECT_NEAR(source->time(), 0.3f, 1e-4f);
  EXPECT_EQ(device->Find(source->clip.get()), nullptr);  // a paused sound takes no voice
  source->UnPause();
  Run(0.2);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.5f, 1e-4f);

  source->Play();  // restarts
  EXPECT_EQ(source->time(), 0.0f);
  source->SetTime(0.9f);  // jump ahead while playing
  // From 0.9 s this reaches 0.98, which shows that the end is measured from the new position and
  // not from the time since Play.
  Run(0.08);
  EXPECT_TRUE(source->isPlaying());
  Run(0.02);
  EXPECT_FALSE(source->isPlaying());

  source->SetTime(0.8f);  // a stopped source starts where it was put
  source->Play();
  EXPECT_NEAR(source->time(), 0.8f, 1e-6f);
  Run(0.1);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  source->SetTime(5.0f);
  EXPECT_EQ(source->time(), 1.0f);  // clamped to the clip

  AudioSource* empty = MakeSource("No clip", nullptr);
  // Play without a clip has to be harmless and leave the source stopped.
  empty->Play();
  EXPECT_FALSE(empty->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipWithoutTouchingIt) {
  AudioClipPtr shot = SilentClip(0.5f);
  AudioSource* source = MakeSource("Shots", SilentClip(1.0f));
  source->volume = 0.8f;
  source->PlayOneShot(shot, 0.5f);
  // A one-shot alone makes the source count as playing, even though its own clip has not started.
  EXPECT_TRUE(source->isPlaying());
  Run(0.2);
  source->Play();
  Run(0.2);
  ASSERT_EQ(device->last.size(), 2u);
  const AudioVoice* main = device->Find(source->clip.get());
  const AudioVoice* over = device->Find(shot.get());
  ASSERT_TRUE(main && over);
  // Both voices come from one source, so the source alone cannot tell them apart; each needs its
  // own key.
  EXPECT_NE(main->key, over->key);
  EXPECT_NEAR(main->gain, 0.8f, 1e-6f);
  // The one-shot's scale multiplies the source volume: 0.8 * 0.5 = 0.4.
  EXPECT_NEAR(over->gain, 0.4f, 1e-6f);
  EXPECT_NEAR(over->time, 0.4f, 1e-4f);
  // The source's time follows its clip, which started 0.2 s after the one-shot, and not the
  // one-shot's 0.4 s.
  EXPECT_NEAR(source->time(), 0.2f, 1e-4f);
  Run(0.1);  // the one-shot has ended; the clip plays on
  EXPECT_EQ(device->Find(shot.get()), nullptr);
  EXPECT_TRUE(source->isPlaying());
  source->Stop();  // stops both
  source->PlayOneShot(shot);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());

  // More one-shots than a source holds: the oldest gives way, the newest is heard.
  for (int i = 0; i < AudioSource::kMaxOneShots + 3; ++i) {
    source->PlayOneShot(shot);
    Run(0.02);
  }
  EXPECT_EQ(static_cast<int>(device->last.size()), AudioSource::kMaxOneShots);
  float newest = 1.0f;
  // The last one-shot has run for a single 0.02 s frame, so finding that time among the voices
  // proves it was admitted. The search starts from 1.0, above any time a 0.5 s clip can reach.
  for (const AudioVoice& v : device->last) newest = std::min(newest, v.time);
  EXPECT_NEAR(newest, 0.02f, 1e-4f);
}

TEST_F(AudioSourceTest, DisablingStopsAndPlayOnAwakePlaysWhenEnabled) {
  AudioSource* source = MakeSource("Awake", SilentClip(1.0f));
  source->playOnAwake = true;
  // MakeSource turned playOnAwake off while adding the component, so setting the flag afterwards
  // starts nothing and Play is still needed.
  source->Play();
  Run(0.5);
  source->gameObject()->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  Run(0.2);
  EXPECT_TRUE(device->last.empty());
  // Reactivation starts a fresh play from 0; the 0.5 s reached before is not resumed.
  source->gameObject()->SetActive(true);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  // With the flag off, enabling the component again must leave it silent.
  source->playOnAwake = false;
  source->SetEnabled(true);
  EXPECT_FALSE(source->isPlaying());
}

TEST(AudioRolloff, GainAtDistances) {
  struct Case {
    AudioRolloffMode mode;
    float distance, gain;
  } cases[] = {
      {AudioRolloffMode::Logarithmic, 0.0f, 1.0f},    {AudioRolloffMode::Logarithmic, 5.0f, 1.0f},
      {AudioRolloffMode::Logarithmic, 10.0f, 0.5f},   {AudioRolloffMode::Logarithmic, 50.0f, 0.1f},
      {AudioRolloffMode::Logarithmic, 500.0f, 0.01f}, {AudioRolloffMode::Logarithmic, 5000.0f, 0.01f},
      {AudioRolloffMode::Linear, 5.0f, 1.0f},         {AudioRolloffMode::Linear, 252.5f, 0.5f},
      {AudioRolloffMode::Linear, 500.0f, 0.0f},       {AudioRolloffMode::Linear, 600.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // With a minimum of 5 and a maximum of 500, the logarithmic rows are 5 / distance, so 10 gives
    // 0.5, held at 0.01 beyond the maximum. The linear rows are (500 - distance) / 495, so 252.5
    // gives 0.5, and reach 0 at the maximum. Both stay at 1 up to the minimum.
    EXPECT_NEAR(AudioSource::RolloffGain(c.mode, c.distance, 5.0f, 500.0f), c.gain, 1e-5f) << c.distance;
  }
}

TEST_F(AudioSourceTest, VoiceGainCombinesVolumeMixerListenerAndDistance) {
  AudioMixer mixer;
  AudioMixerGroupPtr gameplay = mixer.CreateGroup("Gameplay");
  gameplay->SetFloat("Volume", -6.0206f);
  MakeListener();
  AudioListener::volume = 0.5f;

  AudioSource* source = MakeSource("Positional", SilentClip(1.0f), Vector3{10, 0, 0});
  source->outputAudioMixerGroup = gameplay;
  source->volume = 0.8f;
  source->spatialBlend = 1.0f;
  source->minDistance = 5.0f;
  source->maxDistance = 500.0f;
  source->loop = true;
  source->Play();
  Run(0.02);
  ASSERT_EQ(device->last.size(), 1u);
  const AudioVoice& v = device->last[0];
  // Source volume 0.8, mixer group 0.5, listener 0.5 and distance 5 / 10 = 0.5 multiply to 0.1.
  EXPECT_NEAR(v.gain, 0.8f * 0.5f * 0.5f * 0.5f, 1e-5f);
  EXPECT_NEAR(v.direction.x, 1.0f, 1e-5f);  // to the right of a listener looking along +z
  EXPECT_NEAR(v.pan, 1.0f, 1e-6f);
  EXPECT_TRUE(v.loop);

  // Half positional: half way between flat and the distance roll-off, and half as placed.
  source->spatialBlend = 0.5f;
  Run(0.02);
  // Only the distance factor is blended: half way between 1 and 0.5 is 0.75, so the product is
  // 0.15.
  EXPECT_NEAR(device->last[0].gain, 0.8f * 0.5f * 0.5f * 0.75f, 1e-5f);
  EXPECT_NEAR(device->last[0].pan, 0.5f, 1e-6f);
  // Spread widens it further; a flat source is not placed at all.
  source->spread = 180.0f;
  Run(0.02);
  // A spread of 180 degrees halves the pan again, from 0.5 to 0.25.
  EXPECT_NEAR(device->last[0].pan, 0.25f, 1e-6f);
  source->spatialBlend = 0.0f;
  Run(0.02);
  EXPECT_NEAR(device->last[0].gain, 0.8f * 0.5f * 0.5f, 1e-5f);
  EXPECT_EQ(device->last[0].pan, 0.0f);

  // The listener turned to face +x has the sound straight ahead.
  source->spatialBlend = 1.0f;
  source->spread = 0.0f;
  AudioSystem::instance().listener()->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  Run(0.02);
  EXPECT_NEAR(device->last[0].direction.z, 1.0f, 1e-5f);
  EXPECT_NEAR(device->last[0].direction.x, 0.0f, 1e-5f);

  // A silenced group or a muted source takes no voice, but its clock runs on.
  gameplay->SetFloat("Volume", -1000.0f);
  Run(0.02);
  EXPECT_TRUE(device->last.empty());
  gameplay->SetFloat("Volume", 0.0f);
  source->mute = true;
  Run(0.02);
  EXPECT_TRUE(device->last.empty());
  EXPECT_TRUE(source->isPlaying());
  // Seven frames of 0.02 s have run since Play, two of them without a voice, and all seven count.
  EXPECT_NEAR(source->time(), 0.14f, 1e-4f);
}

// Gives the device only two voices, so that sources have to compete for them.
class AudioVoiceLimitTest : public AudioSceneTest {
 protected:
  void SetUp() override {
    // Must be set before the base SetUp, which builds the device from this number.
    voices = 2;
    AudioSceneTest::SetUp();
  }
};

TEST_F(AudioVoiceLimitTest, TheMostImportantSourcesGetTheVoices) {
  AudioSource* low = MakeSource("Low", SilentClip(1.0f));
  AudioSource* music = MakeSource("Music", SilentClip(1.0f));
  AudioSource* quiet = MakeSource("Quiet", SilentClip(1.0f));
  AudioSource* loud = MakeSource("Loud", SilentClip(1.0f));
  low->priority = 200;
  music->priority = 0;
  quiet->volume = 0.2f;
  for (AudioSource* s : {low, music, quiet, loud}) s->Play();
  Run(0.02);
  ASSERT_EQ(device->last.size(), 2u);
  // A lower priority number wins, so the music comes first and the source at 200 loses. The quiet
  // and loud sources share the default priority, and there the louder one takes the remaining
  // voice.
  EXPECT_EQ(device->last[0].clip, music->clip.get());
  EXPECT_EQ(device->last[1].clip, loud->clip.get());
  // Every source keeps its own clock, heard or not.
  for (AudioSource* s : {low, music, quiet, loud}) EXPECT_NEAR(s->time(), 0.02f, 1e-5f);
}

TEST_F(AudioSourceTest, SteadyAudioAllocatesNothing) {
  AudioMixer mixer;
  AudioMixerGroupPtr gameplay = mixer.CreateGroup("Gameplay");
  MakeListener({0, 2, -10});
  AudioClipPtr loopClip = SilentClip(0.7f), shot = SilentClip(0.15f);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 16; ++i) {
    // Odd sources share one looping clip, while even ones get 0.3 s clips that keep ending, so the
    // steady state includes restarts.
    AudioSource* s = MakeSource("Audio " + std::to_string(i), i % 2 ? loopClip : SilentClip(0.3f),
                                Vector3{static_cast<float>(i), 0, 3});
    s->loop = i % 2 == 1;
    s->spatialBlend = 1.0f;
    s->minDistance = 5.0f;
    s->outputAudioMixerGroup = gameplay;
    sources.push_back(s);
  }
  // One frame of busy but repeating work: ended sources restart, each source fires a one-shot
  // every seventh frame, everything moves, and the listener is paused for 5 frames in every 40.
  auto frame = [&](int n) {
    for (size_t i = 0; i < sources.size(); ++i) {
      AudioSource* s = sources[i];
      if (!s->isPlaying()) s->Play();
      if ((n + static_cast<int>(i)) % 7 == 0) s->PlayOneShot(shot, 0.5f);
      s->transform()->SetPosition(Vector3{static_cast<float>(i), 0, static_cast<float>(n % 50)});
    }
    AudioListener::pause = n % 40 < 5;
    AudioSystem::instance().Advance(0.02);
    AudioSystem::instance().Mix();
  };
  // Warm-up frames let reusable buffers reach their working size, and they already include pauses,
  // restarts and one-shots. Only growth after this point fails the test.
  for (int n = 0; n < 60; ++n) frame(n);
  AllocationCounter::Scope counter;
  for (int n = 60; n < 360; ++n) frame(n);
  EXPECT_EQ(counter.count(), 0);
  EXPECT_GT(device->last.size(), 16u);  // the one-shots sound too
}

}  // namespace
}  // namespace ovalon::test
