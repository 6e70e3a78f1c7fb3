#include "game/data/GameSettings.h"

#include "game/data/GameData.h"

namespace ovalon {

void GameSettings::Start() {
  SetQualityLevel(GameData::GetInt(QUALITY_KEY, 2));
  m_listening = true;
  float gameplay = StoredVolume(gameplayMixer, GAMEPLAY_VOLUME_KEY);
  float music = StoredVolume(musicMixer, MUSIC_VOLUME_KEY);
  if (showVolumes) showVolumes(gameplay, music);
  // Setting the sliders runs their handlers.
  OnGameplayVolumeChanged(gameplay);
  OnMusicVolumeChanged(music);
}

void GameSettings::OnDestroy() { m_listening = false; }

void GameSettings::SetQualityLevel(int level) {
  int index = ((level % 3) + 3) % 3;
  qualityLevel = index;
  if (applyQuality) applyQuality(QUALITY_LEVELS[static_cast<size_t>(index)]);
  if (showQualityLevel) showQualityLevel(index);
  GameData::SetInt(QUALITY_KEY, index, true);
}

void GameSettings::OnGameplayVolumeChanged(float value) {
  if (m_listening) ApplyVolume(gameplayMixer, GAMEPLAY_VOLUME_KEY, value);
}

void GameSettings::OnMusicVolumeChanged(float value) {
  if (m_listening) ApplyVolume(musicMixer, MUSIC_VOLUME_KEY, value);
}

void GameSettings::ApplyVolume(const AudioMixerGroupPtr& mixer, const char* key, float value) {
  if (mixer) mixer->SetFloat("Volume", MixerVolume(value));
  GameData::SetFloat(key, value);
}

float GameSettings::StoredVolume(const AudioMixerGroupPtr& mixer, const char* key) {
  float current = 0.0f;
  if (mixer) mixer->GetFloat("Volume", current);
  return GameData::GetFloat(key, current);
}

}  // namespace ovalon
