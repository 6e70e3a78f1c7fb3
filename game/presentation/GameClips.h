#pragma once
// The game's sounds until recorded ones land: synthesised once, on first use, and shared.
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

  // Made on the first call (a second or so of synthesis), then the same clips.
  static const GameClips& Get();
  static GameClips Make();
};

}  // namespace ovalon
