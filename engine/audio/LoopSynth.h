#pragma once
// Seamless loops for sounds that go on as long as something lasts: engine notes, a tyre squeal, the rumble
// of wheels on dirt, the slither of oily tyres and the bed of a crowd. Every loop closes on itself: its tones
// are whole cycles of the loop, and its noise is filtered round the loop and cross-faded into its own start,
// so no click marks the seam however often it repeats. Tones are sums of sines kept well below the Nyquist
// rate, so they stay clean when played up to four times faster. Like AudioSynth, every generator is a pure
// function of its arguments and gives silent clips (with their names and lengths) while nobody can hear.
#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"

namespace ovalon {

struct EngineNoteOptions {
  float baseHz = 100.0f;  // the firing rate at pitch 1 (rounded so the loop closes)
  float growl = 0.5f;     // 0 smooth .. 1 rough: the uneven firing and the exhaust's grit
  float seconds = 1.0f;
  float amplitude = 0.5f;
  uint32_t seed = 1;      // the phases of the partials and the noise
};

class LoopSynth {
 public:
  static constexpr int kSampleRate = 44100;

  // An engine held at one speed: the firing note with its harmonics, the lower burble of uneven firing
  // and the exhaust's noise pulsing with the strokes.
  static AudioClipPtr EngineNote(const EngineNoteOptions& options, std::string name, int sampleRate = kSampleRate);
  // Rubber sliding on tarmac: a wavering screech with a hiss around it.
  static AudioClipPtr TyreSqueal(float seconds = 1.5f, uint32_t seed = 1, int sampleRate = kSampleRate);
  // Wheels on loose dirt: a low rumble with pebbles crackling in it.
  static AudioClipPtr DirtRumble(float seconds = 2.0f, uint32_t seed = 1, int sampleRate = kSampleRate);
  // Tyres in oil: a soft, wet, swaying hiss.
  static AudioClipPtr OilSlither(float seconds = 2.0f, uint32_t seed = 1, int sampleRate = kSampleRate);
  // A stadium crowd: the murmur of many voices with slow swells and a cheer rising out of it.
  static AudioClipPtr CrowdBed(float seconds = 12.0f, uint32_t seed = 1, int sampleRate = kSampleRate);

  // The frequency nearest hz that fits a whole number of cycles into a loop of `frames` at the rate.
  static double LoopFrequency(double hz, int frames, int sampleRate);
};

}  // namespace ovalon
