/*
 * Keeps music going by polling: Initialize prepares one AudioSource, and Update gives it another
 * song once the last has ended.
 */
#include "game/presentation/MusicPlayer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/presentation/SoundManager.h"

namespace ovalon {

void MusicPlayer::Initialize() {
  if (!audioSource) audioSource = GetComponent<AudioSource>();
  if (!audioSource) audioSource = gameObject()->AddComponent<AudioSource>();
  audioSource->spatialBlend = 0.0f;
  audioSource->priority = 0;
  audioSource->outputAudioMixerGroup = SoundManager::instance ? SoundManager::instance->music : nullptr;
  // Looping must stay off, because Update waits for isPlaying to turn false at the end of a song.
  audioSource->loop = false;
  audioSource->playOnAwake = false;
  audioSource->ignoreListenerPause = true;
}

void MusicPlayer::Update() {
  if (!audioSource || songs.empty() || audioSource->isPlaying()) return;
  audioSource->clip = songs[static_cast<size_t>(Random::Range(0, static_cast<int>(songs.size())))];
  audioSource->Play();
}

}  // namespace ovalon
