/*
 * Builds the game's sound effects, songs and loops from fixed settings and seeds. Make fills a
 * fresh set; Get keeps one such set for the process, and EngineNote keeps a separate map of notes
 * made on demand. Both caches ask AudioSynth::Audible until it first says yes, and then replace
 * what they made in silence.
 */
#include "game/presentation/GameClips.h"

#include <array>
#include <map>
#include <string>
#include <utility>

#include "engine/audio/AudioSynth.h"
#include "engine/audio/LoopSynth.h"

namespace ovalon {

GameClips GameClips::Make() {
  GameClips c;
  c.crashes = AudioSynth::CrashSet(crashCount, 7);
  for (int i = 0; i < crashCount; ++i) c.crashes[static_cast<size_t>(i)]->SetName("Crash " + std::to_string(i));

  // A coin: two quick bright notes a fourth apart.
  const std::array<Note, 2> coin{{{83, 1}, {88, 3}}};
  c.coin = AudioSynth::Sequence(coin, 0.06f, Waveform::Square, {0.002f, 0.05f, 0.4f, 0.08f}, 0.3f);
  c.coin->SetName("Coin");
  // A powerup box: a rising arpeggio.
  const std::array<Note, 4> powerup{{{67, 1}, {71, 1}, {74, 1}, {79, 3}}};
  c.powerup = AudioSynth::Sequence(powerup, 0.055f, Waveform::Triangle, {0.003f, 0.04f, 0.6f, 0.1f}, 0.45f);
  c.powerup->SetName("Powerup");
  // A crate: a low thud under a chime.
  const std::array<AudioClipPtr, 2> crateParts{
      AudioSynth::Crash(0.15f, 11),
      AudioSynth::Sequence(std::array<Note, 2>{{{76, 1}, {84, 4}}}, 0.08f, Waveform::Sine,
                           {0.002f, 0.1f, 0.5f, 0.2f}, 0.4f)};
  c.crate = AudioSynth::Mix(crateParts, "Crate");
  // A whoosh: filtered noise swelling and fading.
  c.whoosh = AudioSynth::Noise(0.45f, {0.6f, 2500.0f, 300.0f, 5});
  AudioSynth::ApplyEnvelope(*c.whoosh, {0.18f, 0.1f, 0.6f, 0.17f});
  c.whoosh->SetName("Whoosh");
  // A menu click.
  c.click = AudioSynth::Tone(1400.0f, 0.03f, Waveform::Square, 0.25f);
  AudioSynth::ApplyEnvelope(*c.click, {0.001f, 0.01f, 0.3f, 0.015f});
  c.click->SetName("Click");

  // Songs: short loops in different keys and tempos.
  const std::array<MusicLoopOptions, songCount> songs{{
      {128.0f, 8, 45, 0.45f, 3},
      {140.0f, 8, 40, 0.45f, 8},
      {116.0f, 8, 43, 0.45f, 21},
  }};
  for (int i = 0; i < songCount; ++i) {
    AudioClipPtr song = AudioSynth::MusicLoop(songs[static_cast<size_t>(i)]);
    song->SetName("Song " + std::to_string(i));
    c.songs.push_back(std::move(song));
  }

  c.skid = LoopSynth::TyreSqueal(1.5f, 3);
  c.dirt = LoopSynth::DirtRumble(2.0f, 5);
  c.oil = LoopSynth::OilSlither(2.0f, 7);
  c.crowd = LoopSynth::CrowdBed(20.0f, 9);
  return c;
}

const GameClips& GameClips::Get() {
  static GameClips clips;
  static bool made = false, heard = false;
  // heard stays false while the set was made in silence, so each later call asks again; once a set
  // is made audibly, neither half of the test can hold any more.
  if (!made || (!heard && AudioSynth::Audible())) {
    clips = Make();
    made = true;
    heard = AudioSynth::Audible();
  }
  return clips;
}

AudioClipPtr GameClips::EngineNote(float baseHz, float growl) {
  static std::map<std::pair<float, float>, AudioClipPtr> notes;
  static bool heard = false;
  if (!heard && AudioSynth::Audible()) {
    notes.clear();
    heard = true;
  }
  // A new key puts an empty pointer in the map, so the test below tells a first request from a
  // repeat. Keys match on the exact float values.
  AudioClipPtr& note = notes[{baseHz, growl}];
  if (!note) {
    EngineNoteOptions options;
    options.baseHz = baseHz;
    options.growl = growl;
    options.seconds = 1.0f;
    options.amplitude = 0.5f;
    // The seed follows from the settings, so a note made again gets the same one: 100 Hz with
    // growl 0.5 gives 1600 + 500 = 2100.
    options.seed = static_cast<uint32_t>(baseHz * 16.0f) + static_cast<uint32_t>(growl * 1000.0f);
    note = LoopSynth::EngineNote(options, "Engine " + std::to_string(static_cast<int>(baseHz + 0.5f)) + " Hz");
  }
  return note;
}

}  // namespace ovalon
