// The loops the cars and the crowd play: seamless, clean and at the pitch they are made for.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/audio/LoopSynth.h"
#include "engine/core/Engine.h"

namespace ovalon::test {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// The strength of one frequency in a clip (a single bin of a Fourier transform, Hann-windowed).
double Strength(const AudioClip& clip, double hz) {
  const auto x = clip.data();
  const double n = static_cast<double>(x.size());
  double re = 0, im = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double w = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / n);
    const double a = kTwoPi * hz * static_cast<double>(i) / clip.frequency();
    re += w * x[i] * std::cos(a);
    im += w * x[i] * std::sin(a);
  }
  return std::sqrt(re * re + im * im) / n;
}

TEST(LoopSynth, EveryLoopClosesOnItselfWithoutAClick) {
  const std::function<AudioClipPtr()> makers[] = {
      [] { return LoopSynth::EngineNote({110.0f, 0.2f, 1.0f, 0.5f, 3}, "smooth"); },
      [] { return LoopSynth::EngineNote({70.0f, 0.9f, 1.0f, 0.5f, 4}, "rough"); },
      [] { return LoopSynth::TyreSqueal(1.5f, 2); },
      [] { return LoopSynth::DirtRumble(2.0f, 3); },
      [] { return LoopSynth::OilSlither(2.0f, 4); },
      [] { return LoopSynth::CrowdBed(6.0f, 5); },
  };
  for (const auto& make : makers) {
    AudioClipPtr clip = make();
    ASSERT_TRUE(clip);
    const auto x = clip->data();
    ASSERT_GT(x.size(), 1000u);
    EXPECT_GT(clip->Peak(), 0.2f) << clip->name();
    EXPECT_LE(clip->Peak(), 0.5f + 1e-4f) << clip->name();
    // From the last sample back to the first is a step like any other: no bigger than the steps between
    // neighbours usually are.
    double sumSquares = 0;
    for (size_t i = 1; i < x.size(); ++i) sumSquares += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    const double typicalStep = std::sqrt(sumSquares / static_cast<double>(x.size() - 1));
    EXPECT_LT(std::fabs(x.front() - x.back()), 4 * typicalStep) << clip->name();
    // No lasting offset to thump when the loop starts.
    double mean = 0;
    for (float s : x) mean += s;
    EXPECT_LT(std::fabs(mean / static_cast<double>(x.size())), 0.01) << clip->name();
  }
}

TEST(LoopSynth, AnEngineNoteSoundsAtItsFiringRateAndTheRoughOneBurblesBelowIt) {
  const AudioClipPtr smooth = LoopSynth::EngineNote({100.0f, 0.1f, 1.0f, 0.5f, 1}, "smooth");
  const AudioClipPtr rough = LoopSynth::EngineNote({100.0f, 0.9f, 1.0f, 0.5f, 1}, "rough");
  // The firing rate and its first harmonics stand far above what lies between them.
  for (double hz : {100.0, 200.0, 300.0}) {
    EXPECT_GT(Strength(*smooth, hz), 20 * Strength(*smooth, hz + 37)) << hz;
  }
  // The burble at half the firing rate is what makes a rough engine rough.
  EXPECT_GT(Strength(*rough, 50.0), 4 * Strength(*smooth, 50.0));
  // Nothing near the top of the range, so a note played four times faster stays clean.
  EXPECT_LT(Strength(*smooth, 4800.0), 1e-3 * Strength(*smooth, 300.0));
  // The same options make the same note.
  const AudioClipPtr again = LoopSynth::EngineNote({100.0f, 0.1f, 1.0f, 0.5f, 1}, "again");
  EXPECT_TRUE(std::equal(smooth->data().begin(), smooth->data().end(), again->data().begin()));
  EXPECT_DOUBLE_EQ(LoopSynth::LoopFrequency(100.3, 44100, 44100), 100.0);
}

TEST(LoopSynth, LoopsMadeWhileNobodyCanHearAreSilentWithTheirLengths) {
  struct Watched {
    ~Watched() { Engine::SetWatched(true); }
  } restore;
  Engine::SetWatched(false);
  AudioClipPtr crowd = LoopSynth::CrowdBed(6.0f, 5);
  AudioClipPtr engine = LoopSynth::EngineNote({110.0f, 0.5f, 1.0f, 0.5f, 3}, "Engine");
  EXPECT_FLOAT_EQ(crowd->length(), 6.0f);
  EXPECT_EQ(engine->name(), "Engine");
  EXPECT_EQ(crowd->Peak(), 0.0f);
  EXPECT_EQ(engine->Peak(), 0.0f);
}

}  // namespace
}  // namespace ovalon::test
