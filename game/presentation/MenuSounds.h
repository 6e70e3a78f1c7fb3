#pragma once
// Flat sounds of the menus (clicks) from ten pooled sources on the manager's object.
#include <array>

#include "engine/audio/AudioClip.h"
#include "game/core/Singleton.h"

namespace ovalon {

class AudioSource;

class MenuSounds : public Singleton<MenuSounds> {
 public:
  static constexpr int AudioSourceCount = 10;

  std::array<AudioSource*, AudioSourceCount> audioSources{};

  // Ten flat sources on the gameplay channel.
  void Initialize() override;
  // The first idle source plays the clip; false when all ten are busy.
  bool PlayClip(const AudioClipPtr& clip);
};

}  // namespace ovalon
