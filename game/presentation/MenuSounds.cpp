/*
 * Builds a pool of non-spatial AudioSources once, then gives each clip to the first idle one, so
 * clicks can overlap. Until Initialize has run, every slot is null and PlayClip refuses the clip.
 */
#include "game/presentation/MenuSounds.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "game/presentation/SoundManager.h"

namespace ovalon {

void MenuSounds::Initialize() {
  // A filled first slot marks the pool as built, so a repeated call adds no further components.
  if (audioSources[0]) return;
  AudioMixerGroupPtr channel = SoundManager::instance ? SoundManager::instance->gameplay : nullptr;
  for (AudioSource*& source : audioSources) {
    source = gameObject()->AddComponent<AudioSource>();
    source->spatialBlend = 0.0f;
    source->loop = false;
    source->playOnAwake = false;
    source->outputAudioMixerGroup = channel;
  }
}

bool MenuSounds::PlayClip(const AudioClipPtr& clip) {
  if (!clip) return false;
  for (AudioSource* source : audioSources) {
    if (!source || source->isPlaying()) continue;
    source->clip = clip;
    source->Play();
    return true;
  }
  return false;
}

}  // namespace ovalon
