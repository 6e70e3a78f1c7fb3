#include "game/presentation/PowerupClips.h"

#include <array>

#include "engine/audio/AudioSynth.h"

namespace ovalon {

namespace {

AudioClipPtr Named(AudioClipPtr clip, const char* name) {
  clip->SetName(name);
  return clip;
}

AudioClipPtr Shaped(AudioClipPtr clip, const Envelope& envelope, const char* name) {
  AudioSynth::ApplyEnvelope(*clip, envelope);
  return Named(std::move(clip), name);
}

}  // namespace

PowerupClips PowerupClips::Make() {
  PowerupClips c;
  // Metal wearing off: a metallic ring sliding down.
  {
    const std::array<AudioClipPtr, 2> parts{AudioSynth::Sweep(1400.0f, 500.0f, 0.6f, Waveform::Square, 0.18f),
                                            AudioSynth::Sweep(2100.0f, 760.0f, 0.6f, Waveform::Sine, 0.22f)};
    c.metalReverse = AudioSynth::Mix(parts, "Metal Reverse");
    AudioSynth::ApplyEnvelope(*c.metalReverse, {0.01f, 0.1f, 0.7f, 0.3f});
  }
  // The multiplier running out: a falling arpeggio.
  const std::array<Note, 4> falling{{{84, 1}, {79, 1}, {76, 1}, {72, 3}}};
  c.multiplierReverse = Named(
      AudioSynth::Sequence(falling, 0.09f, Waveform::Triangle, {0.003f, 0.05f, 0.6f, 0.12f}, 0.4f),
      "Multiplier Reverse");
  // Ice thawing: a bright glassy shimmer falling away.
  c.iceReverse = Shaped(AudioSynth::Sweep(3200.0f, 1200.0f, 0.7f, Waveform::Sine, 0.3f),
                        {0.02f, 0.1f, 0.6f, 0.35f}, "Ice Reverse");
  // A racer freezing: a crackle over a high ring; thawing: a softer crack and a drip.
  {
    AudioClipPtr crackle = AudioSynth::Noise(0.35f, {0.5f, 0.0f, 2500.0f, 17});
    AudioSynth::ApplyEnvelope(*crackle, {0.002f, 0.08f, 0.3f, 0.2f});
    const std::array<AudioClipPtr, 2> parts{crackle, AudioSynth::Sweep(2600.0f, 3400.0f, 0.35f, Waveform::Sine, 0.2f)};
    c.freeze = AudioSynth::Mix(parts, "Freeze");
  }
  {
    AudioClipPtr crack = AudioSynth::Noise(0.25f, {0.45f, 6000.0f, 1200.0f, 23});
    AudioSynth::ApplyEnvelope(*crack, {0.001f, 0.05f, 0.2f, 0.15f});
    const std::array<AudioClipPtr, 2> parts{crack, AudioSynth::Sweep(900.0f, 1800.0f, 0.2f, Waveform::Sine, 0.25f)};
    c.unfreeze = AudioSynth::Mix(parts, "Unfreeze");
  }
  // The magnet: a low electric hum that loops, and a power-down at the end.
  {
    const std::array<AudioClipPtr, 2> parts{AudioSynth::Tone(110.0f, 0.5f, Waveform::Saw, 0.12f),
                                            AudioSynth::Tone(220.0f, 0.5f, Waveform::Sine, 0.15f)};
    c.magnetLoop = AudioSynth::Mix(parts, "Magnet Loop");
  }
  c.magnetEnd = Shaped(AudioSynth::Sweep(220.0f, 55.0f, 0.6f, Waveform::Saw, 0.18f), {0.005f, 0.1f, 0.7f, 0.3f},
                       "Magnet End");
  // The turbo: a roaring rise that holds, and its fall as the boost ends.
  {
    AudioClipPtr roar = AudioSynth::Noise(1.6f, {0.35f, 1800.0f, 80.0f, 31});
    AudioSynth::ApplyEnvelope(*roar, {0.3f, 0.2f, 0.8f, 0.5f});
    AudioClipPtr rise = AudioSynth::Sweep(90.0f, 360.0f, 1.6f, Waveform::Saw, 0.16f);
    AudioSynth::ApplyEnvelope(*rise, {0.2f, 0.2f, 0.9f, 0.5f});
    const std::array<AudioClipPtr, 2> parts{roar, rise};
    c.turboMain = AudioSynth::Mix(parts, "Turbo Main");
  }
  {
    AudioClipPtr hiss = AudioSynth::Noise(0.9f, {0.3f, 3000.0f, 200.0f, 37});
    AudioSynth::ApplyEnvelope(*hiss, {0.01f, 0.2f, 0.5f, 0.6f});
    const std::array<AudioClipPtr, 2> parts{hiss, AudioSynth::Sweep(360.0f, 80.0f, 0.9f, Waveform::Saw, 0.14f)};
    c.turboEnd = AudioSynth::Mix(parts, "Turbo End");
  }
  return c;
}

const PowerupClips& PowerupClips::Get() {
  // Made again, heard, when the first ones were made while nobody could hear them.
  static PowerupClips clips;
  static bool made = false, heard = false;
  if (!made || (!heard && AudioSynth::Audible())) {
    clips = Make();
    made = true;
    heard = AudioSynth::Audible();
  }
  return clips;
}

}  // namespace ovalon
