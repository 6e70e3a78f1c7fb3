#pragma once
// The game's sounds until recorded ones land: synthesised once, on first use, and shared. Clips made while
// nobody could hear them (a headless run) are silent; they are made again, heard, once someone can.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace ovalon {

struct GameClips {
  static constexpr int crashCount = 5;
  static constexpr int songCount = 3;

  // Crashes from the lightest tap to a heavy wreck.
  std::vector<AudioClipPtr> crashes;
  // Pickups: a coin, a powerup box, a crate; a whoosh for near misses and dodges; a menu click.
  AudioClipPtr coin, powerup, crate, whoosh, click;
  // Short songs for the music player.
  std::vector<AudioClipPtr> songs;
  // The loops every car plays by its wheels (a tyre squeal, dirt, oil) and the crowd's bed.
  AudioClipPtr skid, dirt, oil, crowd;

  // The engine note of a body style: its firing rate at pitch 1 and how rough it sounds (0 smooth, 1
  // rough). One clip per note for the whole process.
  static AudioClipPtr EngineNote(float baseHz, float growl);

  // Made on the first call (a second or so of synthesis), then the same clips.
  static const GameClips& Get();
  static GameClips Make();
};

}  // namespace ovalon
