#pragma once
// The background music: one flat source on the music channel that keeps playing while the rest of the
// audio is paused; whenever it falls silent a random song starts (the same song may come twice running).
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/core/Singleton.h"

namespace ovalon {

class AudioSource;

class MusicPlayer : public Singleton<MusicPlayer> {
 public:
  std::vector<AudioClipPtr> songs;
  AudioSource* audioSource = nullptr;

  void Initialize() override;
  void Update() override;
};

}  // namespace ovalon
