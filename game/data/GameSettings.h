#pragma once
// The settings menu: three graphics quality levels and two volume sliders (gameplay sounds and music), all
// remembered in the save store. The level takes effect through `applyQuality` (the engine's quality preset,
// the shaders' level-of-detail limit and the graphics manager's blooms, wired by the scene) and is shown by
// `showQualityLevel` (the menu colours the chosen button with `selectedColor`, the others with their own
// colours). A volume goes straight to its mixer group's "Volume"; the menu's sliders span
// [MIN_SLIDER, MAX_VOLUME] and call the two change handlers.
#include <array>
#include <functional>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"

namespace ovalon {

class GameSettings : public Behaviour {
 public:
  static constexpr int maxQualityLevel = 2;
  // Volumes in decibels; a slider below MIN_VOLUME silences its mixer.
  static constexpr int MAX_VOLUME = 6;
  static constexpr int MIN_VOLUME = -31;
  static constexpr int MIN_SLIDER = -32;
  static constexpr float SILENT_VOLUME = -1000.0f;

  static constexpr const char* QUALITY_KEY = "QualityLevel";
  static constexpr const char* GAMEPLAY_VOLUME_KEY = "Audio.Gameplay.Volume";
  static constexpr const char* MUSIC_VOLUME_KEY = "Audio.Music.Volume";

  struct QualityPreset {
    int enginePreset;
    int maxShaderLod;
    bool blooms;
  };
  static constexpr std::array<QualityPreset, 3> QUALITY_LEVELS = {{{0, 300, false}, {1, 300, false}, {2, 900, true}}};

  Color selectedColor = Color(1.0f, 0.8f, 0.2f, 1.0f);
  int qualityLevel = 2;
  AudioMixerGroupPtr gameplayMixer;
  AudioMixerGroupPtr musicMixer;

  std::function<void(const QualityPreset&)> applyQuality;
  std::function<void(int level)> showQualityLevel;
  // The sliders take the stored volumes when the menu starts.
  std::function<void(float gameplay, float music)> showVolumes;

  // Menu start: applies the stored quality level (2 on a first start, which is then stored and saved) and the
  // stored volumes (each mixer's current volume when none is stored).
  void Start() override;
  // The menu is gone: nothing reacts to the sliders any more.
  void OnDestroy() override;

  // level modulo 3, never negative (4 gives 1, -1 gives 2): applied, shown, stored and saved.
  void SetQualityLevel(int level);
  void IncreaseQuality() { SetQualityLevel(qualityLevel + 1); }
  void DecreaseQuality() { SetQualityLevel(qualityLevel - 1); }

  // Slider change handlers: the mixer's "Volume" becomes the value (SILENT_VOLUME below MIN_VOLUME) and the
  // value is stored without saving.
  void OnGameplayVolumeChanged(float value);
  void OnMusicVolumeChanged(float value);

  // What the mixer is given for a slider value.
  static float MixerVolume(float sliderValue) {
    return sliderValue < static_cast<float>(MIN_VOLUME) ? SILENT_VOLUME : sliderValue;
  }
  bool listening() const { return m_listening; }

 private:
  static void ApplyVolume(const AudioMixerGroupPtr& mixer, const char* key, float value);
  static float StoredVolume(const AudioMixerGroupPtr& mixer, const char* key);
  bool m_listening = false;
};

}  // namespace ovalon
