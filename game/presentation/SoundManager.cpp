/*
 * Plays one-shot sounds through a pool built once by Initialize, with each source on its own child
 * object so it can be moved to where the sound happens. Crashes and flat sounds both go through
 * PlayClipAtPoint, which takes the first idle source. Until the pool is built, requests return
 * null or false.
 */
#include "game/presentation/SoundManager.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"

namespace ovalon {

void SoundManager::Initialize() {
  if (m_storer) return;
  m_storer = scene()->CreateGameObject("Audio Storer", transform());
  for (int i = 0; i < audioSourceCount; ++i) {
    GameObject* go = scene()->CreateGameObject("Audio " + std::to_string(i), m_storer->transform());
    AudioSource* source = AddGameplaySource(*go);
    source->loop = false;
    source->playOnAwake = false;
    source->priority = sourcePriority;
    audioSources[static_cast<size_t>(i)] = source;
    audioTransforms[static_cast<size_t>(i)] = go->transform();
  }
}

AudioSource* SoundManager::AddGameplaySource(GameObject& object) const {
  return AddPositionalSource(object, gameplay);
}

AudioSource* SoundManager::AddPositionalSource(GameObject& object, const AudioMixerGroupPtr& group) {
  auto* source = object.AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->spatialBlend = 1.0f;
  source->rolloffMode = AudioRolloffMode::Logarithmic;
  source->minDistance = minDistance;
  source->maxDistance = maxDistance;
  source->outputAudioMixerGroup = group;
  return source;
}

AudioSource* SoundManager::PlayClipAtPoint(const AudioClipPtr& clip, Vector3 point) {
  if (!clip) return nullptr;
  for (int i = 0; i < audioSourceCount; ++i) {
    AudioSource* source = audioSources[static_cast<size_t>(i)];
    if (!source || source->isPlaying()) continue;
    source->clip = clip;
    audioTransforms[static_cast<size_t>(i)]->SetPosition(point);
    // Play2D may have left this pooled source flat, so the blend is restored on each use.
    source->spatialBlend = 1.0f;
    source->Play();
    return source;
  }
  return nullptr;
}

int SoundManager::CrashClipIndex(float damage, float randomValue, int clipCount) {
  if (clipCount <= 0) return -1;
  // Damage is scaled so that crashStrengthScale spans the whole list: with 5 clips, damage 0.1 and
  // random value 0.4 give 2.5 + 0.4, rounded to index 3.
  int index = Mathf::RoundToInt(randomValue + damage / crashStrengthScale * static_cast<float>(clipCount));
  // Full strength lands one past the end (0.2 with 5 clips gives 5), and a negative random value
  // can fall below 0.
  return Mathf::Clamp(index, 0, clipCount - 1);
}

AudioSource* SoundManager::PlayCrashAtPoint(float damage, Vector3 point) {
  int count = static_cast<int>(CrashSounds.size());
  if (count == 0) return nullptr;
  int index = CrashClipIndex(damage, Random::Range(-1.0f, 1.0f), count);
  return PlayClipAtPoint(CrashSounds[static_cast<size_t>(index)], point);
}

bool SoundManager::Play2D(const AudioClipPtr& clip) {
  AudioSource* source = PlayClipAtPoint(clip, Vector3{});
  if (!source) return false;
  // This must follow PlayClipAtPoint, which sets the blend to 1.
  source->spatialBlend = 0.0f;
  return true;
}

}  // namespace ovalon
