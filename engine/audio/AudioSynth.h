#pragma once
// The game's sounds are made here rather than shipped as recordings: tones, noise bursts, sweeps, engine hums,
// crashes of increasing strength and short music loops. Every generator is a pure function of its arguments
// (noise comes from its own seed, never from the game's random generator, so making sounds leaves runs alone).
// While nobody can hear them (nobody watches the frames, Engine::watched() off, and no sound output is open:
// a headless run) the clips come out silent, with the names and lengths they would have.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace ovalon {

enum class Waveform { Sine, Square, Triangle, Saw };

// Attack, decay and release in seconds; sustain is the level held between decay and release.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.0f;
  float sustain = 1.0f;
  float release = 0.01f;
};

struct NoiseOptions {
  float amplitude = 0.5f;
  float lowpassHz = 0.0f;   // 0: no low-pass
  float highpassHz = 0.0f;  // 0: no high-pass
  uint32_t seed = 1;
};

// One step of a note sequence: a MIDI note number (69 = A 440 Hz; negative = rest) held for `steps` steps.
struct Note {
  int midi = -1;
  int steps = 1;
};

struct MusicLoopOptions {
  float bpm = 120.0f;
  int bars = 4;        // of four beats
  int rootMidi = 45;   // key of the loop (45 = A)
  float amplitude = 0.45f;
  uint32_t seed = 1;   // picks the progression and the melody
};

class AudioSynth {
 public:
  static constexpr int kSampleRate = 44100;

  static float MidiToHz(int midi);
  // Whether sounds made now are heard: someone watches the frames or a sound output is open (an offline
  // mix of a headless run). Otherwise the generators only give the clips' names and lengths.
  static bool Audible();

  // A steady tone with short edges (no clicks).
  static AudioClipPtr Tone(float frequency, float seconds, Waveform wave = Waveform::Sine, float amplitude = 0.5f,
                           int sampleRate = kSampleRate);
  // White noise, optionally band-limited by one-pole filters.
  static AudioClipPtr Noise(float seconds, const NoiseOptions& options = {}, int sampleRate = kSampleRate);
  // A tone whose pitch glides exponentially from fromHz to toHz.
  static AudioClipPtr Sweep(float fromHz, float toHz, float seconds, Waveform wave = Waveform::Sine,
                            float amplitude = 0.5f, int sampleRate = kSampleRate);
  // Notes one after the other, each shaped by the envelope.
  static AudioClipPtr Sequence(std::span<const Note> notes, float stepSeconds, Waveform wave,
                               const Envelope& envelope, float amplitude = 0.5f, int sampleRate = kSampleRate);

  // A seamless engine loop around baseHz (the exact pitch is rounded so the loop closes).
  static AudioClipPtr EngineHum(float baseHz, float seconds = 1.0f, float amplitude = 0.5f, uint32_t seed = 1,
                                int sampleRate = kSampleRate);
  // A crash; strength 0 is a light tap, 1 a heavy wreck (louder, longer, brighter).
  static AudioClipPtr Crash(float strength, uint32_t seed = 1, int sampleRate = kSampleRate);
  // `count` crashes from weakest to strongest.
  static std::vector<AudioClipPtr> CrashSet(int count, uint32_t seed = 1, int sampleRate = kSampleRate);
  // A short loop of drums, bass and melody that repeats seamlessly.
  static AudioClipPtr MusicLoop(const MusicLoopOptions& options = {}, int sampleRate = kSampleRate);

  // Shapes a clip in place.
  static void ApplyEnvelope(AudioClip& clip, const Envelope& envelope);
  // Scales a clip in place so that its peak is `peak`.
  static void Normalize(AudioClip& clip, float peak);
  // Sums clips (same sample rate and channel count) into a clip as long as the longest, clipped to [-1, 1].
  static AudioClipPtr Mix(std::span<const AudioClipPtr> clips, std::string name);
};

}  // namespace ovalon
