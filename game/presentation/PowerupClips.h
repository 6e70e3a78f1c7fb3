#pragma once
// The powerup effects' sounds, synthesised once on first use and shared: the closing sounds of the metal,
// multiplier and ice effects, the freeze and thaw of a racer, the magnet's hum and its end, and the turbo's
// boost and its fall.
#include "engine/audio/AudioClip.h"

namespace ovalon {

struct PowerupClips {
  AudioClipPtr metalReverse, multiplierReverse, iceReverse;
  AudioClipPtr freeze, unfreeze;
  AudioClipPtr magnetLoop, magnetEnd;
  AudioClipPtr turboMain, turboEnd;

  static const PowerupClips& Get();
  static PowerupClips Make();
};

}  // namespace ovalon
