#include "engine/audio/LoopSynth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioSynth.h"
#include "engine/audio/SoundNoise.h"
#include "engine/core/Log.h"

namespace ovalon {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

// The loops' noise, its seed spread so that neighbouring seeds give unrelated noise.
SoundNoise Rng(uint32_t seed) { return SoundNoise(seed ? seed * 2654435761u + 1u : 0u); }

// A two-pole filter (the usual audio biquads).
class Biquad {
 public:
  enum class Kind { LowPass, BandPass, HighPass };
  Biquad(Kind kind, double hz, double q, int sampleRate) {
    const double w = kTwoPi * std::min(hz, 0.45 * sampleRate) / sampleRate;
    const double c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind) {
      case Kind::LowPass: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
      case Kind::BandPass: b0 = alpha; b1 = 0; b2 = -alpha; break;
      case Kind::HighPass: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
    }
    const double a0 = 1 + alpha;
    m_b0 = b0 / a0; m_b1 = b1 / a0; m_b2 = b2 / a0;
    m_a1 = -2 * c / a0; m_a2 = (1 - alpha) / a0;
  }
  float Process(float x) {
    const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
    m_x2 = m_x1; m_x1 = x;
    m_y2 = m_y1; m_y1 = y;
    return static_cast<float>(y);
  }

 private:
  double m_b0, m_b1, m_b2, m_a1, m_a2;
  double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// `frames` samples of a noise that repeats seamlessly: the generator runs a while to settle its filters,
// then a little past the loop's length, and what ran past is faded into the start (equal power, as the
// two stretches are unrelated), so the last sample leads into the first as any two neighbours do.
template <class Generator>
std::vector<float> LoopedNoise(int frames, float fadeSeconds, int sampleRate, Generator&& next) {
  const int fade = std::max(1, std::min(frames / 4, static_cast<int>(fadeSeconds * static_cast<float>(sampleRate))));
  for (int i = 0; i < sampleRate / 5; ++i) next();
  std::vector<float> x(static_cast<size_t>(frames + fade));
  for (float& s : x) s = next();
  for (int i = 0; i < fade; ++i) {
    const double a = kHalfPi * (static_cast<double>(i) + 0.5) / fade;
    x[static_cast<size_t>(i)] = static_cast<float>(x[static_cast<size_t>(i)] * std::sin(a) +
                                                   x[static_cast<size_t>(frames + i)] * std::cos(a));
  }
  x.resize(static_cast<size_t>(frames));
  return x;
}

// Scales to a peak of 1 (silence stays silence).
void ToUnitPeak(std::vector<float>& x) {
  float peak = 0;
  for (float s : x) peak = std::max(peak, std::fabs(s));
  if (peak > 0)
    for (float& s : x) s /= peak;
}

// A slow wave of whole cycles per loop: 0.5 + 0.5 sin, in [0, 1].
double Swell(double t, double loopSeconds, int cycles, double phase) {
  return 0.5 + 0.5 * std::sin(kTwoPi * (cycles * t / loopSeconds + phase));
}

AudioClipPtr MakeLoop(std::string name, float seconds, int sampleRate) {
  if (sampleRate <= 0 || !(seconds > 0.0f)) {
    Log::Error("LoopSynth: invalid length or sample rate for '" + name + "'");
    return nullptr;
  }
  const int frames = std::max(1, static_cast<int>(std::lround(static_cast<double>(seconds) * sampleRate)));
  return AudioClip::Create(std::move(name), frames, 1, sampleRate);
}

// Into the clip without any lasting offset (which would thump as the loop starts), at the peak asked for.
void Store(AudioClip& clip, const std::vector<float>& samples, float amplitude) {
  std::span<float> out = clip.mutableData();
  double mean = 0;
  for (float s : samples) mean += s;
  mean /= static_cast<double>(std::max<size_t>(1, samples.size()));
  for (size_t i = 0; i < std::min(samples.size(), out.size()); ++i)
    out[i] = static_cast<float>(samples[i] - mean);
  AudioSynth::Normalize(clip, amplitude);
}

}  // namespace

double LoopSynth::LoopFrequency(double hz, int frames, int sampleRate) {
  const double loopSeconds = static_cast<double>(frames) / sampleRate;
  return std::max(1.0, std::round(hz * loopSeconds)) / loopSeconds;
}

AudioClipPtr LoopSynth::EngineNote(const EngineNoteOptions& o, std::string name, int sampleRate) {
  AudioClipPtr clip = MakeLoop(std::move(name), o.seconds, sampleRate);
  if (!clip || !AudioSynth::Audible()) return clip;
  const int n = clip->samples();
  const double rate = sampleRate;
  const double growl = std::clamp(static_cast<double>(o.growl), 0.0, 1.0);
  // A four-stroke engine repeats every two turns: everything below is built on a quarter of the firing
  // rate, a whole number of whose cycles fits the loop, so every partial closes on itself.
  const double quarter = LoopFrequency(std::max(1.0f, o.baseHz) / 4.0, n, sampleRate);
  const double f = 4.0 * quarter;
  SoundNoise rng = Rng(o.seed);

  struct Partial {
    double hz, amplitude, phase;
  };
  std::vector<Partial> partials;
  // Harmonics of the firing rate, strongest round the third, where the exhaust resonates.
  for (int k = 1; k <= 16; ++k) {
    const double hz = k * f;
    if (hz > 3500.0) break;
    const double resonance = 1.0 + 0.7 * std::exp(-(k - 3.0) * (k - 3.0) / 3.0);
    partials.push_back({hz, resonance / std::pow(k, 1.1), rng.Unit()});
  }
  // The uneven firing: half- and quarter-orders under and between them, the burble of a big engine.
  for (int k = 1; k <= 24; k += 2) {
    const double hz = k * f / 2.0;
    if (hz > 2000.0) break;
    partials.push_back({hz, growl * 0.45 / std::pow(k, 0.8), rng.Unit()});
  }
  partials.push_back({quarter, growl * 0.3, rng.Unit()});

  // The exhaust's breath: low noise, pulsing with each stroke.
  SoundNoise noise = Rng(o.seed * 7919u + 3u);
  Biquad low(Biquad::Kind::LowPass, 420.0, 0.8, sampleRate);
  Biquad grit(Biquad::Kind::BandPass, 1400.0, 0.9, sampleRate);
  std::vector<float> breath = LoopedNoise(n, 0.05f, sampleRate, [&] { return low.Process(noise.Bipolar()); });
  std::vector<float> rasp = LoopedNoise(n, 0.05f, sampleRate, [&] { return grit.Process(noise.Bipolar()); });
  ToUnitPeak(breath);
  ToUnitPeak(rasp);

  std::vector<float> out(static_cast<size_t>(n));
  const double firingPhase = rng.Unit();
  for (int i = 0; i < n; ++i) {
    const double t = i / rate;
    double tone = 0;
    for (const Partial& p : partials) tone += p.amplitude * std::sin(kTwoPi * (p.hz * t + p.phase));
    // Each stroke swells the note a little; the rough engines more.
    const double stroke = 0.5 + 0.5 * std::cos(kTwoPi * (f * t + firingPhase));
    const double halfStroke = 0.5 + 0.5 * std::cos(kTwoPi * (0.5 * f * t + firingPhase));
    tone *= 1.0 - (0.12 + 0.2 * growl) * (1.0 - stroke) - 0.15 * growl * (1.0 - halfStroke);
    const double exhaust = (0.35 + 0.45 * growl) * breath[static_cast<size_t>(i)] * stroke * stroke +
                           0.08 * growl * rasp[static_cast<size_t>(i)] * stroke;
    out[static_cast<size_t>(i)] = static_cast<float>(tone + exhaust);
  }
  Store(*clip, out, o.amplitude);
  return clip;
}

AudioClipPtr LoopSynth::TyreSqueal(float seconds, uint32_t seed, int sampleRate) {
  AudioClipPtr clip = MakeLoop("Tyre squeal", seconds, sampleRate);
  if (!clip || !AudioSynth::Audible()) return clip;
  const int n = clip->samples();
  const double loop = static_cast<double>(n) / sampleRate;
  SoundNoise rng = Rng(seed);
  const double centre = LoopFrequency(1050.0 + 200.0 * rng.Unit(), n, sampleRate);
  // The pitch wavers with the rubber's grip: slow sways of whole cycles per loop, so the phase closes.
  struct Sway {
    int cycles;
    double depthHz, phase;
  };
  const Sway sways[] = {{3, 45.0, rng.Unit()}, {7, 18.0, rng.Unit()}, {13, 8.0, rng.Unit()}};
  SoundNoise noise = Rng(seed * 31u + 7u);
  Biquad hiss(Biquad::Kind::BandPass, 2600.0, 0.8, sampleRate);
  Biquad body(Biquad::Kind::BandPass, centre, 6.0, sampleRate);
  std::vector<float> air = LoopedNoise(n, 0.05f, sampleRate, [&] { return hiss.Process(noise.Bipolar()); });
  std::vector<float> chatter = LoopedNoise(n, 0.05f, sampleRate, [&] { return body.Process(noise.Bipolar()); });
  ToUnitPeak(air);
  ToUnitPeak(chatter);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    double phase = centre * t;
    for (const Sway& s : sways)
      phase -= s.depthHz * loop / (kTwoPi * s.cycles) * std::cos(kTwoPi * (s.cycles * t / loop + s.phase));
    const double screech = std::sin(kTwoPi * phase) + 0.3 * std::sin(kTwoPi * 2.0 * phase + 0.7) +
                           0.12 * std::sin(kTwoPi * 3.0 * phase + 1.9);
    const double level = 0.75 + 0.25 * Swell(t, loop, 5, 0.1);
    out[static_cast<size_t>(i)] = static_cast<float>(
        level * (0.6 * screech + 0.35 * chatter[static_cast<size_t>(i)]) + 0.22 * air[static_cast<size_t>(i)]);
  }
  Store(*clip, out, 0.5f);
  return clip;
}

AudioClipPtr LoopSynth::DirtRumble(float seconds, uint32_t seed, int sampleRate) {
  AudioClipPtr clip = MakeLoop("Dirt rumble", seconds, sampleRate);
  if (!clip || !AudioSynth::Audible()) return clip;
  const int n = clip->samples();
  SoundNoise noise = Rng(seed * 13u + 5u);
  Biquad low(Biquad::Kind::LowPass, 240.0, 0.7, sampleRate);
  Biquad mid(Biquad::Kind::BandPass, 650.0, 0.9, sampleRate);
  Biquad pebbles(Biquad::Kind::BandPass, 2200.0, 1.2, sampleRate);
  // Pebbles: short bursts at random, each dying away within a few milliseconds.
  const float tick = std::exp(-1.0f / (0.004f * static_cast<float>(sampleRate)));
  float burst = 0.0f;
  std::vector<float> out = LoopedNoise(n, 0.08f, sampleRate, [&] {
    const float w = noise.Bipolar();
    if (noise.Unit() < 70.0f / static_cast<float>(sampleRate)) burst = 0.6f + 0.4f * noise.Unit();
    burst *= tick;
    return low.Process(w) * 2.2f + mid.Process(noise.Bipolar()) * 0.5f + pebbles.Process(burst * w) * 1.6f;
  });
  Store(*clip, out, 0.5f);
  return clip;
}

AudioClipPtr LoopSynth::OilSlither(float seconds, uint32_t seed, int sampleRate) {
  AudioClipPtr clip = MakeLoop("Oil slither", seconds, sampleRate);
  if (!clip || !AudioSynth::Audible()) return clip;
  const int n = clip->samples();
  const double loop = static_cast<double>(n) / sampleRate;
  SoundNoise noise = Rng(seed * 17u + 11u);
  Biquad wet(Biquad::Kind::BandPass, 900.0, 0.7, sampleRate);
  Biquad sheen(Biquad::Kind::BandPass, 3200.0, 1.0, sampleRate);
  Biquad slop(Biquad::Kind::LowPass, 9.0, 0.7, sampleRate);
  std::vector<float> base = LoopedNoise(n, 0.05f, sampleRate, [&] {
    return wet.Process(noise.Bipolar()) + 0.35f * sheen.Process(noise.Bipolar());
  });
  // Slow, irregular sloshing of the level.
  std::vector<float> sway = LoopedNoise(n, 0.25f, sampleRate, [&] { return slop.Process(noise.Bipolar()); });
  ToUnitPeak(sway);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    const double level = 0.55 + 0.25 * Swell(t, loop, 3, 0.3) + 0.2 * sway[static_cast<size_t>(i)];
    out[static_cast<size_t>(i)] = static_cast<float>(level * base[static_cast<size_t>(i)]);
  }
  Store(*clip, out, 0.4f);
  return clip;
}

AudioClipPtr LoopSynth::CrowdBed(float seconds, uint32_t seed, int sampleRate) {
  AudioClipPtr clip = MakeLoop("Crowd", seconds, sampleRate);
  if (!clip || !AudioSynth::Audible()) return clip;
  const int n = clip->samples();
  const double loop = static_cast<double>(n) / sampleRate;
  SoundNoise noise = Rng(seed * 101u + 13u);
  // Many voices: noise through the formants of speech, each stirring on its own.
  struct Voice {
    double hz, q;
    float level;
  };
  const Voice voices[] = {{480.0, 1.4, 1.0f}, {1150.0, 1.6, 0.8f}, {2500.0, 2.0, 0.45f}};
  std::vector<std::vector<float>> bands;
  std::vector<std::vector<float>> babble;
  for (const Voice& v : voices) {
    Biquad band(Biquad::Kind::BandPass, v.hz, v.q, sampleRate);
    bands.push_back(LoopedNoise(n, 0.1f, sampleRate, [&] { return band.Process(noise.Bipolar()); }));
    ToUnitPeak(bands.back());
    // Talk comes and goes a few times a second.
    Biquad chatter(Biquad::Kind::LowPass, 5.0, 0.7, sampleRate);
    babble.push_back(LoopedNoise(n, 0.4f, sampleRate, [&] { return chatter.Process(noise.Bipolar()); }));
    ToUnitPeak(babble.back());
  }
  SoundNoise rng = Rng(seed);
  const double swellPhase = rng.Unit(), stirPhase = rng.Unit();
  // A cheer rises out of the murmur once per loop, well clear of the seam.
  const double cheerAt = loop * (0.45 + 0.2 * rng.Unit());
  const double cheerWidth = std::min(1.4, loop / 8.0);
  std::vector<float> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    const double cheer = std::exp(-((t - cheerAt) / cheerWidth) * ((t - cheerAt) / cheerWidth));
    const double swell = 0.65 + 0.2 * Swell(t, loop, 1, swellPhase) + 0.15 * Swell(t, loop, 3, stirPhase);
    double s = 0;
    for (size_t v = 0; v < bands.size(); ++v) {
      const double lift = v == 2 ? 1.0 + 1.6 * cheer : 1.0 + 0.7 * cheer;
      s += voices[v].level * lift * (0.75 + 0.25 * babble[v][static_cast<size_t>(i)]) * bands[v][static_cast<size_t>(i)];
    }
    out[static_cast<size_t>(i)] = static_cast<float>(s * swell);
  }
  Store(*clip, out, 0.45f);
  return clip;
}

}  // namespace ovalon
