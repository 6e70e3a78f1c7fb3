/*
 * Checks audio clips as sample containers and the synthesiser that fills them. Generated sound is
 * judged by measurable traits instead of stored reference samples: sign changes stand for pitch,
 * the largest step between neighbours for smoothness, and peak and energy for loudness. Seeded
 * generators must repeat exactly for the same seed and differ for another. The last test switches
 * the engine's watched state, which decides whether makers produce real samples or silent clips of
 * the same shape.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSynth.h"
#include "engine/core/Engine.h"

namespace ovalon {
namespace {

// Counts sign flips between neighbouring samples in [from, to); to must not exceed the span's
// size. Zero counts as positive, so a stretch of zeros gives none. A plain tone flips twice per
// cycle, which makes the count 2 * Hz * seconds.
int SignChanges(std::span<const float> s, size_t from, size_t to) {
  int changes = 0;
  for (size_t i = from + 1; i < to; ++i) changes += (s[i - 1] < 0) != (s[i] < 0);
  return changes;
}

// Largest jump between neighbouring samples, used as a measure of roughness and as the yardstick
// for a loop's seam. Fewer than two samples give 0.
float MaxStep(std::span<const float> s) {
  float m = 0;
  for (size_t i = 1; i < s.size(); ++i) m = std::max(m, std::fabs(s[i] - s[i - 1]));
  return m;
}

double Energy(const AudioClip& c) {
  double e = 0;
  // Squares are summed in double so that small ones are not lost against a large running total.
  for (float s : c.data()) e += static_cast<double>(s) * s;
  return e;
}

TEST(AudioClip, FormatAndDataCopiesClipAtTheEnd) {
  AudioClipPtr clip = AudioClip::Create("beep", 100, 2, 50);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "beep");
  EXPECT_EQ(clip->samples(), 100);
  EXPECT_EQ(clip->channels(), 2);
  // 100 frames at 50 per second last 2 s, and two channels make 200 stored values.
  EXPECT_FLOAT_EQ(clip->length(), 2.0f);
  EXPECT_EQ(clip->data().size(), 200u);

  const uint32_t before = clip->version();
  std::vector<float> in{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
  EXPECT_TRUE(clip->SetData(in, 98));  // frames 98, 99: four values fit, the rest are dropped
  EXPECT_NE(clip->version(), before);
  // Filled with 9 so that the trailing zeros prove GetData clears what lies beyond the clip's end
  // and does not leave it alone.
  std::vector<float> out(6, 9.0f);
  EXPECT_TRUE(clip->GetData(out, 98));
  EXPECT_EQ(out, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.0f, 0.0f}));
  // A start frame outside the clip is refused outright, unlike data that merely runs over the end.
  EXPECT_FALSE(clip->SetData(in, 101));
  EXPECT_FALSE(clip->GetData(out, -1));

  EXPECT_FALSE(AudioClip::Create("bad", 10, 3, 44100));
  // Three values cannot be divided into whole stereo frames.
  EXPECT_FALSE(AudioClip::FromSamples("odd", std::vector<float>(3), 2, 44100));
  EXPECT_NE(AudioClip::Create("a", 1, 1, 1)->id(), AudioClip::Create("b", 1, 1, 1)->id());
}

TEST(AudioSynth, ToneHasItsPitchLengthAndAmplitude) {
  for (float hz : {110.0f, 440.0f, 1000.0f}) {
    AudioClipPtr tone = AudioSynth::Tone(hz, 0.5f, Waveform::Sine, 0.25f);
    ASSERT_TRUE(tone);
    EXPECT_EQ(tone->samples(), AudioSynth::kSampleRate / 2);
    EXPECT_EQ(tone->channels(), 1);
    // Over half a second, two flips per cycle make the count equal to the frequency: 2 * 440 * 0.5
    // = 440.
    EXPECT_NEAR(SignChanges(tone->data(), 0, tone->data().size()), hz, 2) << hz;
    EXPECT_NEAR(tone->Peak(), 0.25f, 0.01f);
    // Soft edges: no click at either end.
    EXPECT_LT(std::fabs(tone->data().front()), 0.01f);
    EXPECT_LT(std::fabs(tone->data().back()), 0.01f);
  }
}

TEST(AudioSynth, SweepGlidesBetweenItsPitches) {
  AudioClipPtr sweep = AudioSynth::Sweep(200.0f, 800.0f, 1.0f);
  const size_t n = sweep->data().size(), tenth = n / 10;
  // 0.1 s windows: about 20 cycles at the start (40 crossings), about 80 at the end.
  int start = SignChanges(sweep->data(), 0, tenth);
  int end = SignChanges(sweep->data(), n - tenth, n);
  EXPECT_NEAR(start, 2 * 0.1 * 200 * 1.07, 6);  // mean pitch of the first tenth of an exponential glide
  // The mirror case: over the last tenth the glide averages about 0.93 of 800 Hz, which gives
  // about 149 crossings.
  EXPECT_NEAR(end, 2 * 0.1 * 800 * 0.93, 12);
}

TEST(AudioSynth, NoiseIsSeededAndFiltered) {
  NoiseOptions white;
  NoiseOptions dull;
  dull.lowpassHz = 400.0f;
  AudioClipPtr a = AudioSynth::Noise(0.2f, white);
  AudioClipPtr b = AudioSynth::Noise(0.2f, white);
  // The options are read when a clip is made, so a and b keep the first seed and only c gets this
  // one.
  white.seed = 2;
  AudioClipPtr c = AudioSynth::Noise(0.2f, white);
  AudioClipPtr d = AudioSynth::Noise(0.2f, dull);
  EXPECT_TRUE(std::equal(a->data().begin(), a->data().end(), b->data().begin()));
  EXPECT_FALSE(std::equal(a->data().begin(), a->data().end(), c->data().begin()));
  EXPECT_NEAR(a->Peak(), 0.5f, 1e-4f);
  // Low-passed noise moves far less from one sample to the next.
  EXPECT_LT(MaxStep(d->data()) * 4, MaxStep(a->data()));
}

TEST(AudioSynth, LoopsCloseWithoutASeam) {
  struct Case {
    const char* what;
    AudioClipPtr clip;
    float seconds;
  };
  MusicLoopOptions music;
  // Two bars of four beats at 140 beats per minute last 8 * 60 / 140, about 3.43 s.
  music.bpm = 140;
  music.bars = 2;
  const Case cases[] = {
      {"engine hum", AudioSynth::EngineHum(43.0f, 0.5f), 0.5f},
      {"music loop", AudioSynth::MusicLoop(music), 2 * 4 * 60.0f / 140.0f},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.clip) << c.what;
    EXPECT_NEAR(c.clip->length(), c.seconds, 1e-3f) << c.what;
    std::span<const float> s = c.clip->data();
    // Going round from the last sample to the first is no bigger a step than any inside the clip.
    EXPECT_LE(std::fabs(s.front() - s.back()), MaxStep(s)) << c.what;
    // A silent clip would pass the seam check with steps of 0, so the loop must also be audible.
    EXPECT_GT(c.clip->Peak(), 0.3f) << c.what;
  }
}

TEST(AudioSynth, MusicLoopsDependOnTheirSeed) {
  MusicLoopOptions a;
  a.bars = 1;
  MusicLoopOptions b = a;
  b.seed = 7;
  AudioClipPtr one = AudioSynth::MusicLoop(a), again = AudioSynth::MusicLoop(a), other = AudioSynth::MusicLoop(b);
  EXPECT_TRUE(std::equal(one->data().begin(), one->data().end(), again->data().begin()));
  EXPECT_FALSE(std::equal(one->data().begin(), one->data().end(), other->data().begin()));
}

TEST(AudioSynth, CrashesGrowWithStrength) {
  std::vector<AudioClipPtr> crashes = AudioSynth::CrashSet(4);
  ASSERT_EQ(crashes.size(), 4u);
  // Each crash is compared with the next weaker one, so length, peak and energy must all rise
  // strictly through the set.
  for (size_t i = 1; i < crashes.size(); ++i) {
    EXPECT_GT(crashes[i]->length(), crashes[i - 1]->length()) << i;
    EXPECT_GT(crashes[i]->Peak(), crashes[i - 1]->Peak()) << i;
    EXPECT_GT(Energy(*crashes[i]), Energy(*crashes[i - 1])) << i;
  }
  EXPECT_LE(crashes.back()->Peak(), 1.0f);
  // Strength is clamped.
  EXPECT_EQ(AudioSynth::Crash(5.0f)->samples(), AudioSynth::Crash(1.0f)->samples());
}

TEST(AudioSynth, SequencePlacesNotesOnTheirSteps) {
  const Note notes[] = {{69, 2}, {-1, 1}, {81, 1}};  // A4 for two steps, a rest, A5
  AudioClipPtr seq = AudioSynth::Sequence(notes, 0.1f, Waveform::Sine, Envelope{}, 0.5f);
  ASSERT_TRUE(seq);
  // 2 + 1 + 1 steps of 0.1 s.
  EXPECT_NEAR(seq->length(), 0.4f, 1e-4f);
  std::span<const float> s = seq->data();
  const size_t step = static_cast<size_t>(AudioSynth::kSampleRate / 10);
  // 0.2 s of 440 Hz gives about 176 crossings. Note 81 is an octave higher, so its single step of
  // 880 Hz gives the same number.
  EXPECT_NEAR(SignChanges(s, 0, 2 * step), 2 * 0.2 * 440, 3);
  // The margin of 10 samples keeps the edges of the neighbouring notes out of the count.
  EXPECT_EQ(SignChanges(s, 2 * step + 10, 3 * step - 10), 0);  // the rest is silent
  EXPECT_NEAR(SignChanges(s, 3 * step, 4 * step), 2 * 0.1 * 880, 3);
}

TEST(AudioSynth, MixSumsAndClips) {
  AudioClipPtr a = AudioClip::FromSamples("a", {0.5f, 0.75f, -0.5f}, 1, 100);
  AudioClipPtr b = AudioClip::FromSamples("b", {0.25f, 0.5f}, 1, 100);
  const AudioClipPtr both[] = {a, b};
  AudioClipPtr mix = AudioSynth::Mix(both, "ab");
  ASSERT_TRUE(mix);
  EXPECT_EQ(mix->name(), "ab");
  // 0.5 + 0.25 = 0.75; 0.75 + 0.5 = 1.25 is clipped to 1; the shorter clip has ended by the third
  // sample, so -0.5 passes through unchanged.
  EXPECT_EQ(std::vector<float>(mix->data().begin(), mix->data().end()), (std::vector<float>{0.75f, 1.0f, -0.5f}));
  // The rates differ, 100 against 200, so these samples cannot be added one to one and the mix is
  // refused.
  const AudioClipPtr mismatched[] = {a, AudioClip::FromSamples("c", {0.1f}, 1, 200)};
  EXPECT_FALSE(AudioSynth::Mix(mismatched, "x"));
}

TEST(AudioSynth, SoundsMadeWhileNobodyWatchesAreSilentWithTheirNamesAndLengths) {
  // Restores the watched state from a destructor because a failed ASSERT returns early; otherwise
  // later tests in the process would get silent sounds.
  struct Watched {
    ~Watched() { Engine::SetWatched(true); }
  } restore;
  const std::array<Note, 2> notes{{{69, 2}, {76, 1}}};
  const std::function<AudioClipPtr()> makers[] = {
      [] { return AudioSynth::Tone(440.0f, 0.2f); },
      [] { return AudioSynth::Noise(0.3f); },
      [] { return AudioSynth::Sweep(200.0f, 800.0f, 0.25f); },
      [&] { return AudioSynth::Sequence(notes, 0.1f, Waveform::Triangle, {0.01f, 0.02f, 0.5f, 0.02f}, 0.4f); },
      [] { return AudioSynth::EngineHum(90.0f, 0.5f); },
      [] { return AudioSynth::Crash(0.7f, 3); },
      [] { return AudioSynth::MusicLoop({120.0f, 1, 45, 0.5f, 4}); },
  };
  for (const auto& make : makers) {
    Engine::SetWatched(true);
    AudioClipPtr heard = make();
    Engine::SetWatched(false);
    AudioClipPtr silent = make();
    ASSERT_TRUE(heard && silent);
    // The watched version has to be audible, or the silence checked next would prove nothing.
    EXPECT_GT(heard->Peak(), 0.1f) << heard->name();
    EXPECT_EQ(silent->Peak(), 0.0f) << heard->name();
    EXPECT_EQ(silent->name(), heard->name());
    EXPECT_EQ(silent->samples(), heard->samples()) << heard->name();
    EXPECT_EQ(silent->frequency(), heard->frequency());
  }
}

}  // namespace
}  // namespace ovalon
