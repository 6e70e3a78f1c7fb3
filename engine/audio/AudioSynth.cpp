/*
 * Computes clips sample by sample from formulas and seeded noise. The generators share one path:
 * MakeClip checks the arguments and allocates a mono clip, an unheard clip is returned as it is,
 * and otherwise the samples are written through mutableData. Each filled clip ends with
 * MarkChanged, called directly or through Normalize or ApplyEnvelope. Random draws come from a
 * generator local to the call, so their order is part of the sound: adding or moving a draw
 * changes what a given seed produces.
 */
#include "engine/audio/AudioSynth.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundNoise.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace ovalon {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// One-pole low-pass; cutoff 0 passes everything.
class OnePole {
 public:
  // The coefficient is the share of the gap to the input closed per sample: 180 Hz at 44100 gives
  // 1 - exp(-0.0256), about 0.025. A share of 1 makes the output equal the input.
  OnePole(float cutoffHz, int sampleRate)
      : m_a(cutoffHz > 0 ? 1.0f - std::exp(static_cast<float>(-kTwoPi) * cutoffHz / static_cast<float>(sampleRate))
                         : 1.0f) {}
  // The output carries over from call to call, so samples must come in order and each signal needs
  // its own filter.
  float Process(float x) { return m_y += m_a * (x - m_y); }

 private:
  float m_a;
  float m_y = 0.0f;
};

float Wave(Waveform wave, double phase) {  // phase in cycles
  // Taking the floor off leaves p in 0..1 for negative phases as well. Phase 2.25 becomes 0.25,
  // where sine and square give 1, triangle 0 and saw -0.5.
  double p = phase - std::floor(phase);
  switch (wave) {
    case Waveform::Sine: return static_cast<float>(std::sin(kTwoPi * p));
    case Waveform::Square: return p < 0.5 ? 1.0f : -1.0f;
    case Waveform::Triangle: return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case Waveform::Saw: return static_cast<float>(2.0 * p - 1.0);
  }
  return 0.0f;
}

int FramesFor(float seconds, int sampleRate) {
  return std::max(0, static_cast<int>(std::lround(static_cast<double>(seconds) * sampleRate)));
}

AudioClipPtr MakeClip(std::string name, float seconds, int sampleRate) {
  // The negated test also turns away a NaN length. Zero seconds passes, so callers can get a clip
  // without samples.
  if (sampleRate <= 0 || !(seconds >= 0.0f)) {
    Log::Error("AudioSynth: invalid length or sample rate for '" + name + "'");
    return nullptr;
  }
  return AudioClip::Create(std::move(name), FramesFor(seconds, sampleRate), 1, sampleRate);
}

float EnvelopeAt(const Envelope& e, float t, float length) {
  float level;
  if (e.attack > 0 && t < e.attack) {
    level = t / e.attack;
  } else if (e.decay > 0 && t < e.attack + e.decay) {
    // Falls in a straight line from 1 to sustain: with attack 0.004, decay 0.08 and sustain 0.4,
    // the level at 0.044 s is 1 - 0.6 * 0.5 = 0.7.
    level = 1.0f + (e.sustain - 1.0f) * (t - e.attack) / e.decay;
  } else {
    level = e.sustain;
  }
  float remaining = length - t;
  // Release scales the level reached so far instead of replacing it, so a note too short for its
  // attack still fades out without a jump. With attack and release of 0.003 and a length of 0.004,
  // the level at 0.002 s is 2/3 * 2/3, about 0.44.
  if (e.release > 0 && remaining < e.release) level *= std::max(0.0f, remaining / e.release);
  return level;
}

// Adds a shaped note into out[start, start + frames); with wrap, what runs past the end continues at the start
// (loops), otherwise it is cut.
void AddNote(std::span<float> out, int start, int frames, float hz, Waveform wave, const Envelope& env, float amp,
             int sampleRate, bool wrap = false) {
  const float length = static_cast<float>(frames) / static_cast<float>(sampleRate);
  const double step = static_cast<double>(hz) / sampleRate;
  const size_t size = out.size();
  for (int i = 0; i < frames; ++i) {
    size_t at = static_cast<size_t>(start + i);
    // Positions only grow, so without wrap the first one past the end finishes the note. The
    // modulo also covers a note longer than the whole buffer.
    if (at >= size) {
      if (!wrap || size == 0) break;
      at %= size;
    }
    float t = static_cast<float>(i) / static_cast<float>(sampleRate);
    // Adds to what is there so that notes can overlap. The phase is multiplied out from i for each
    // sample, which keeps rounding errors from piling up over a long note.
    out[at] += amp * EnvelopeAt(env, t, length) * Wave(wave, step * i);
  }
}

// Sounds made while nobody can hear them (a headless run) keep their names and lengths, which is all the
// game reads of them, and stay silent.
bool Heard() { return AudioSynth::Audible(); }

std::string Hz(float hz) { return std::to_string(static_cast<int>(std::lround(hz))) + " Hz"; }

}  // namespace

bool AudioSynth::Audible() { return Engine::watched() || AudioSystem::instance().device().isOpen(); }

// Twelve semitones double the frequency: note 45 lies 24 below 69, so it gives 440 / 4 = 110 Hz.
float AudioSynth::MidiToHz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

AudioClipPtr AudioSynth::Tone(float frequency, float seconds, Waveform wave, float amplitude, int sampleRate) {
  AudioClipPtr clip = MakeClip("Tone " + Hz(frequency), seconds, sampleRate);
  if (!clip || !Heard()) return clip;
  AddNote(clip->mutableData(), 0, clip->samples(), frequency, wave, Envelope{0.003f, 0.0f, 1.0f, 0.003f}, amplitude,
          sampleRate);
  clip->MarkChanged();
  return clip;
}

AudioClipPtr AudioSynth::Noise(float seconds, const NoiseOptions& options, int sampleRate) {
  AudioClipPtr clip = MakeClip("Noise", seconds, sampleRate);
  if (!clip || !Heard()) return clip;
  SoundNoise rng(options.seed);
  OnePole low(options.lowpassHz, sampleRate);
  OnePole high(options.highpassHz, sampleRate);
  std::span<float> out = clip->mutableData();
  for (float& s : out) {
    float x = low.Process(rng.Bipolar());
    // The second filter is a low-pass too; taking its output away from the signal leaves the part
    // above its cutoff.
    if (options.highpassHz > 0) x -= high.Process(x);
    s = x;
  }
  // Filtering lowers the level by an amount that depends on the cutoffs, so the amplitude is set
  // last, from the measured peak.
  Normalize(*clip, options.amplitude);
  return clip;
}

AudioClipPtr AudioSynth::Sweep(float fromHz, float toHz, float seconds, Waveform wave, float amplitude,
                               int sampleRate) {
  AudioClipPtr clip = MakeClip("Sweep " + Hz(fromHz) + " to " + Hz(toHz), seconds, sampleRate);
  // The glide multiplies the frequency by a ratio, which needs both ends above zero; otherwise the
  // clip keeps its length and stays unfilled.
  if (!clip || fromHz <= 0 || toHz <= 0 || !Heard()) return clip;
  std::span<float> out = clip->mutableData();
  const double ratio = static_cast<double>(toHz) / fromHz;
  const double n = static_cast<double>(out.size());
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = amplitude * Wave(wave, phase);
    // The phase is summed step by step because the frequency changes with each sample; frequency
    // times time would make the wave jump ahead. From 200 to 800 Hz the ratio is 4, so halfway the
    // pitch is 200 * 4^0.5 = 400 Hz.
    phase += fromHz * std::pow(ratio, static_cast<double>(i) / n) / sampleRate;
  }
  ApplyEnvelope(*clip, Envelope{0.003f, 0.0f, 1.0f, 0.003f});
  return clip;
}

AudioClipPtr AudioSynth::Sequence(std::span<const Note> notes, float stepSeconds, Waveform wave,
                                  const Envelope& envelope, float amplitude, int sampleRate) {
  int steps = 0;
  // Negative step counts add nothing here and in the loop below; the two must agree or notes would
  // no longer fit the clip.
  for (const Note& note : notes) steps += std::max(0, note.steps);
  AudioClipPtr clip = MakeClip("Sequence", stepSeconds * static_cast<float>(steps), sampleRate);
  if (!clip || !Heard()) return clip;
  int step = 0;
  for (const Note& note : notes) {
    if (note.midi >= 0 && note.steps > 0) {
      // Both ends are rounded from the start of the sequence, so errors don't add up and
      // neighbours meet exactly. Steps of 0.125 s at 44100 are 5512.5 frames: the first ends at
      // 5513 and the second at 11025.
      int start = FramesFor(stepSeconds * static_cast<float>(step), sampleRate);
      int end = FramesFor(stepSeconds * static_cast<float>(step + note.steps), sampleRate);
      AddNote(clip->mutableData(), start, end - start, MidiToHz(note.midi), wave, envelope, amplitude, sampleRate);
    }
    step += std::max(0, note.steps);
  }
  clip->MarkChanged();
  return clip;
}

AudioClipPtr AudioSynth::EngineHum(float baseHz, float seconds, float amplitude, uint32_t seed, int sampleRate) {
  AudioClipPtr clip = MakeClip("Engine " + Hz(baseHz), seconds, sampleRate);
  if (!clip || clip->samples() == 0 || !Heard()) return clip;
  // Whole cycles of half the firing rate fit the loop, so every partial below closes on itself.
  const double loopSeconds = static_cast<double>(clip->samples()) / sampleRate;
  // A base of 83 Hz in a 1 s loop gives 41.5, rounded to 42, so f becomes 84 Hz. The minimum of 1
  // keeps a very low base from rounding to no cycles at all.
  const double halfCycles = std::max(1.0, std::round(baseHz * loopSeconds / 2.0));
  const double f = 2.0 * halfCycles / loopSeconds;
  SoundNoise rng(seed);
  std::array<float, 8> phases{};
  // Each partial gets its own starting phase, so they don't all start together at the seam. A
  // fixed phase leaves the number of whole cycles in the loop unchanged.
  for (float& p : phases) p = rng.Unit();
  std::span<float> out = clip->mutableData();
  // The rumble is low-passed noise that repeats with the loop: filtering it twice round and keeping the second
  // pass starts the filter where the loop ends, so the seam is as smooth as the rest.
  std::vector<float> rumble(out.size());
  for (float& r : rumble) r = rng.Bipolar();
  OnePole rumbleFilter(180.0f, sampleRate);
  for (float r : rumble) rumbleFilter.Process(r);
  for (float& r : rumble) r = rumbleFilter.Process(r);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / sampleRate;
    double s = 0.0;
    for (int k = 1; k <= 8; ++k) {
      // Higher partials get weaker, and even ones a little more so: the second weighs 0.4, the
      // third about 0.33.
      double weight = (k % 2 == 0 ? 0.8 : 1.0) / k;
      s += weight * std::sin(kTwoPi * (k * f * t + phases[static_cast<size_t>(k - 1)]));
    }
    // The uneven firing of the cylinders: a wobble at half the base rate.
    s *= 0.8 + 0.2 * std::sin(kTwoPi * (0.5 * f * t));
    out[i] = static_cast<float>(s) + 0.6f * rumble[i];
  }
  Normalize(*clip, amplitude);
  return clip;
}

AudioClipPtr AudioSynth::Crash(float strength, uint32_t seed, int sampleRate) {
  const float s = std::clamp(strength, 0.0f, 1.0f);
  // Strength drives length, brightness and decay together: 0.5 gives 0.625 s, a 4500 Hz low-pass
  // and a noise decay of 0.175 s.
  const float seconds = 0.25f + 0.75f * s;
  AudioClipPtr clip = MakeClip("Crash " + std::to_string(static_cast<int>(std::lround(s * 100))), seconds, sampleRate);
  if (!clip || !Heard()) return clip;
  SoundNoise rng(seed);
  OnePole body(1500.0f + 6000.0f * s, sampleRate);
  const float noiseDecay = 0.05f + 0.25f * s;
  const float metalDecay = 0.15f + 0.35f * s;
  std::array<float, 4> partials{523.0f, 1187.0f, 1733.0f, 2411.0f};
  for (float& p : partials) p *= 0.9f + 0.2f * rng.Unit();
  std::span<float> out = clip->mutableData();
  double thumpPhase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = static_cast<float>(i) / static_cast<float>(sampleRate);
    float v = body.Process(rng.Bipolar()) * 2.0f * std::exp(-t / noiseDecay);
    // The thump of the bodies meeting: a falling low sine.
    float thumpHz = 45.0f + 75.0f * std::exp(-t / 0.04f);
    // The pitch drops from 120 Hz towards 45 Hz, so its phase has to be summed to stay continuous.
    thumpPhase += thumpHz / static_cast<float>(sampleRate);
    v += (0.3f + 0.5f * s) * std::exp(-t / 0.12f) * static_cast<float>(std::sin(kTwoPi * thumpPhase));
    // Bent metal rings on for the heavier hits.
    float ring = 0.0f;
    for (float p : partials) ring += static_cast<float>(std::sin(kTwoPi * p * t));
    // The factor s silences the ringing altogether at strength 0.
    v += 0.08f * s * ring * std::exp(-t / metalDecay);
    out[i] = v;
  }
  // The peak runs from 0.35 for the lightest hit to 0.95 for the heaviest. The envelope comes
  // afterwards and can only lower it; its 0.02 s release brings the cut-off tails down to silence.
  Normalize(*clip, 0.35f + 0.6f * s);
  ApplyEnvelope(*clip, Envelope{0.001f, 0.0f, 1.0f, 0.02f});
  return clip;
}

std::vector<AudioClipPtr> AudioSynth::CrashSet(int count, uint32_t seed, int sampleRate) {
  std::vector<AudioClipPtr> clips;
  for (int i = 0; i < count; ++i) {
    // Five crashes get strengths 0, 0.25, 0.5, 0.75 and 1. A single one is made at full strength,
    // which also avoids dividing by zero.
    float strength = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 1.0f;
    clips.push_back(Crash(strength, seed + static_cast<uint32_t>(i) * 7919u, sampleRate));
  }
  return clips;
}

AudioClipPtr AudioSynth::MusicLoop(const MusicLoopOptions& o, int sampleRate) {
  if (o.bpm <= 0 || o.bars <= 0) return nullptr;
  const float beat = 60.0f / o.bpm;
  // The grid is sixteen steps to a bar: at 120 bpm a beat is 0.5 s and a step 0.125 s, so four
  // bars make 64 steps and 8 s.
  const float sixteenth = beat / 4.0f;
  const int totalSteps = o.bars * 16;
  AudioClipPtr clip = MakeClip("Music " + std::to_string(o.seed), sixteenth * static_cast<float>(totalSteps), sampleRate);
  if (!clip || !Heard()) return clip;
  std::span<float> out = clip->mutableData();
  if (out.empty()) return clip;
  SoundNoise rng(o.seed);

  // Minor-key progressions as scale degrees in semitones above the root.
  static constexpr std::array<std::array<int, 4>, 4> kProgressions{{
      {0, 8, 3, 10}, {0, 5, 8, 7}, {0, 10, 8, 7}, {0, 3, 5, 7}}};
  // The first draw picks the chords, the next ones the melody, and the drum noise uses the same
  // generator after that.
  const auto& progression = kProgressions[rng.Next() % kProgressions.size()];
  static constexpr std::array<int, 5> kPentatonic{0, 3, 5, 7, 10};

  // Step starts are rounded from the beginning of the loop, so the beat doesn't drift when a step
  // isn't a whole number of frames.
  auto stepStart = [&](int step) { return FramesFor(sixteenth * static_cast<float>(step), sampleRate); };
  const int stepFrames = stepStart(1);
  const Envelope pluck{0.004f, 0.08f, 0.4f, 0.03f};
  const Envelope bassEnv{0.005f, 0.05f, 0.7f, 0.02f};

  // Tails that run past the end continue at the start, so the loop closes.
  // The melody repeats every bar pair; its notes come from the chord of the bar.
  std::array<int, 32> melody{};
  // Entries are indexes into the pentatonic scale, with -1 for a rest; 32 sixteenths cover two
  // bars.
  for (int& m : melody) m = (rng.Next() % 3 == 0) ? -1 : static_cast<int>(rng.Next() % kPentatonic.size());

  for (int step = 0; step < totalSteps; ++step) {
    const int bar = step / 16;
    const int chord = o.rootMidi + progression[static_cast<size_t>(bar % 4)];
    const int start = stepStart(step);
    const int frames = stepStart(step + 1) - start;
    // Kick on every beat, hat on the off-beats, snare on beats two and four.
    if (step % 4 == 0) {
      for (int i = 0; i < frames * 3; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(sampleRate);
        // This is the integral of 50 + 110 * exp(-30t), so the kick's pitch falls smoothly from
        // 160 Hz to 50 Hz.
        double phase = 50.0 * t + (110.0 / 30.0) * (1.0 - std::exp(-30.0 * t));
        out[static_cast<size_t>(start + i) % out.size()] +=
            0.9f * std::exp(-t / 0.09f) * static_cast<float>(std::sin(kTwoPi * phase));
      }
    }
    if (step % 4 == 2 || step % 8 == 4) {
      const bool snare = step % 8 == 4;
      const float amp = snare ? 0.35f : 0.12f;
      const float decay = snare ? 0.08f : 0.02f;
      for (int i = 0; i < frames * 2; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(sampleRate);
        out[static_cast<size_t>(start + i) % out.size()] += amp * std::exp(-t / decay) * rng.Bipolar();
      }
    }
    // Bass on the eighths.
    if (step % 2 == 0) {
      // Each bass note lasts one and three quarter steps, leaving a short gap before the next. The
      // last eighth of every half bar jumps up an octave.
      AddNote(out, start, stepFrames * 2 - stepFrames / 4, MidiToHz(chord - 12 + (step % 8 == 6 ? 12 : 0)),
              Waveform::Saw, bassEnv, 0.22f, sampleRate, true);
    }
    const int m = melody[static_cast<size_t>(step % 32)];
    if (m >= 0) {
      // Melody notes last two steps, so one rings on under its successor.
      AddNote(out, start, frames * 2, MidiToHz(chord + 12 + kPentatonic[static_cast<size_t>(m)]), Waveform::Square,
              pluck, 0.08f, sampleRate, true);
    }
  }
  // The layers are summed without a limit, so only now is the loudest sample known and scaled to
  // the wanted amplitude.
  Normalize(*clip, o.amplitude);
  return clip;
}

void AudioSynth::ApplyEnvelope(AudioClip& clip, const Envelope& envelope) {
  std::span<float> out = clip.mutableData();
  const int channels = clip.channels();
  const float rate = static_cast<float>(clip.frequency());
  const float length = clip.length();
  for (int frame = 0; frame < clip.samples(); ++frame) {
    float level = EnvelopeAt(envelope, static_cast<float>(frame) / rate, length);
    // Samples are interleaved, and all channels of a frame share one level, which keeps the
    // balance between them.
    for (int c = 0; c < channels; ++c) out[static_cast<size_t>(frame * channels + c)] *= level;
  }
  clip.MarkChanged();
}

void AudioSynth::Normalize(AudioClip& clip, float peak) {
  float current = clip.Peak();
  // A silent clip has no peak to divide by and is left as it is. Going from a peak of 0.8 to 0.4
  // scales by 0.5.
  if (current > 0.0f) {
    float scale = peak / current;
    for (float& s : clip.mutableData()) s *= scale;
  }
  clip.MarkChanged();
}

AudioClipPtr AudioSynth::Mix(std::span<const AudioClipPtr> clips, std::string name) {
  int frames = 0, channels = 0, rate = 0;
  for (const AudioClipPtr& c : clips) {
    if (!c) continue;
    // The first clip that isn't null sets the format for the rest; a rate still at 0 after the
    // loop means there was none.
    if (rate == 0) {
      rate = c->frequency();
      channels = c->channels();
    } else if (c->frequency() != rate || c->channels() != channels) {
      Log::Error("AudioSynth::Mix: clips of different formats in '" + name + "'");
      return nullptr;
    }
    frames = std::max(frames, c->samples());
  }
  if (rate == 0) return nullptr;
  AudioClipPtr mix = AudioClip::Create(std::move(name), frames, channels, rate);
  std::span<float> out = mix->mutableData();
  for (const AudioClipPtr& c : clips) {
    if (!c) continue;
    std::span<const float> in = c->data();
    for (size_t i = 0; i < in.size(); ++i) out[i] += in[i];
  }
  // Clipping waits until everything is summed, so that overshoots can cancel: 0.8 + 0.7 - 0.6
  // gives 0.9, whereas clipping along the way would give 0.4.
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
  mix->MarkChanged();
  return mix;
}

}  // namespace ovalon
