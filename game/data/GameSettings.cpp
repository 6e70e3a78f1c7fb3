#include "game/data/GameSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "game/data/GameData.h"

namespace ovalon {

namespace {

// A stored setting that cannot be read as a T within its range: one log line, the entry goes, the default
// stands.
void Damaged(const char* key, const std::string& fallback) {
  Log::Warning(std::string("Settings: the stored \"") + key + "\" is damaged; using " + fallback);
  GameData::DeleteKey(key);
}

int StoredInt(const char* key, int fallback, int lo, int hi) {
  int value = fallback;
  try {
    value = GameData::GetInt(key, fallback);
  } catch (const InvalidCastError&) {
    Damaged(key, std::to_string(fallback));
    return fallback;
  }
  if (value < lo || value > hi) {
    Damaged(key, std::to_string(fallback));
    return fallback;
  }
  return value;
}

bool StoredBool(const char* key, bool fallback) {
  try {
    return GameData::GetBool(key, fallback);
  } catch (const InvalidCastError&) {
    Damaged(key, fallback ? "on" : "off");
    return fallback;
  }
}

}  // namespace

void GameSettings::Start() {
  // Any whole number is a level (it wraps); only a value of another type is damaged.
  SetQualityLevel(StoredInt(QUALITY_KEY, 2, INT32_MIN, INT32_MAX));
  m_listening = true;
  float gameplay = StoredVolume(gameplayMixer, GAMEPLAY_VOLUME_KEY);
  float music = StoredVolume(musicMixer, MUSIC_VOLUME_KEY);
  if (showVolumes) showVolumes(gameplay, music);
  // Setting the sliders runs their handlers.
  OnGameplayVolumeChanged(gameplay);
  OnMusicVolumeChanged(music);
  // A stored choice of fullscreen switches the window; a window made fullscreen by the command line stays so.
  fullscreen = StoredBool(FULLSCREEN_KEY, false);
  if (fullscreen && applyFullscreen) applyFullscreen(true);
  if (readFullscreen) fullscreen = readFullscreen();
  units = static_cast<SpeedUnits>(StoredInt(UNITS_KEY, 0, 0, 1));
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
  if (m_listening) ApplyVolume(gameplayMixer, GAMEPLAY_VOLUME_KEY, value, m_gameplayVolume);
}

void GameSettings::OnMusicVolumeChanged(float value) {
  if (m_listening) ApplyVolume(musicMixer, MUSIC_VOLUME_KEY, value, m_musicVolume);
}

void GameSettings::SetFullscreen(bool on) {
  fullscreen = on;
  if (applyFullscreen) applyFullscreen(on);
  GameData::SetBool(FULLSCREEN_KEY, on, true);
}

void GameSettings::SetUnits(SpeedUnits chosen) {
  units = chosen;
  GameData::SetInt(UNITS_KEY, static_cast<int>(chosen), true);
}

void GameSettings::FullscreenSwitched(bool on) {
  if (GameSettings* settings = instance) settings->fullscreen = on;
  GameData::SetBool(FULLSCREEN_KEY, on, true);
}

bool GameSettings::StoredFullscreen() { return StoredBool(FULLSCREEN_KEY, false); }

int GameSettings::Speed(float metresPerSecond, SpeedUnits units) {
  const float perHour = metresPerSecond * 3.6f;
  return static_cast<int>(std::lround(units == SpeedUnits::Mph ? perHour / 1.609344f : perHour));
}

const char* GameSettings::UnitsText(SpeedUnits units) { return units == SpeedUnits::Mph ? "mph" : "km/h"; }

void GameSettings::ApplyVolume(const AudioMixerGroupPtr& mixer, const char* key, float value, float& held) {
  held = value;
  if (mixer) mixer->SetFloat("Volume", MixerVolume(value));
  GameData::SetFloat(key, value);
}

float GameSettings::StoredVolume(const AudioMixerGroupPtr& mixer, const char* key) {
  float current = 0.0f;
  if (mixer) mixer->GetFloat("Volume", current);
  // The mixer's own volume as a slider position: a silenced mixer (-1000 dB) sits at the slider's bottom.
  const float lo = static_cast<float>(MIN_SLIDER), hi = static_cast<float>(MAX_VOLUME);
  current = std::isfinite(current) ? std::clamp(current, lo, hi) : 0.0f;
  if (!GameData::HasKey(key)) return current;
  float stored = current;
  try {
    stored = GameData::GetFloat(key, current);
  } catch (const InvalidCastError&) {
    stored = NAN;
  }
  if (!std::isfinite(stored) || stored < lo || stored > hi) {
    Damaged(key, std::to_string(static_cast<int>(current)) + " dB");
    return current;
  }
  return stored;
}

}  // namespace ovalon
