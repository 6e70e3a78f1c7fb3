#pragma once
// The ears of the scene, usually on the active camera. Positional sounds are heard from its place and
// orientation. The static pause holds every source except those that ignore it (the music), and the
// static volume scales everything.
#include "engine/core/Behaviour.h"

namespace ovalon {

class AudioListener : public Behaviour {
 public:
  AudioListener() = default;
  ~AudioListener() override;

  static bool pause;
  static float volume;

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;
};

}  // namespace ovalon
