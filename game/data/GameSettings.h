#pragma once
// The settings: three graphics quality levels, two volume sliders (gameplay sounds and music), the window's
// fullscreen choice and the units of the speed on the run's overlay, all remembered in the save store. The
// scene holds one (`GameSettings::instance`), on an object that is always active, so that its Start applies
// the stored settings when the scene starts whether or not the settings screen is open.
//
// The level takes effect through `applyQuality` (the graphics manager's blooms, wired by the scene) and is
// shown by `showQualityLevel` (the screen colours the chosen button with `selectedColor`). A volume goes
// straight to its mixer group's "Volume"; the screen's sliders span [MIN_SLIDER, MAX_VOLUME] and call the two
// change handlers. The window's fullscreen goes through `applyFullscreen` (the program installs it; without a
// window the choice is only kept).
//
// A stored setting of the wrong type or out of its range reads as its default, with one log line, and is
// written again with that default, so a damaged entry never stops the game.
#include <array>
#include <functional>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "game/core/Singleton.h"
#include "game/data/SaveKeys.h"

namespace ovalon {

enum class SpeedUnits { Kmh = 0, Mph = 1 };

class GameSettings : public Singleton<GameSettings> {
 public:
  static constexpr int maxQualityLevel = 2;
  // Volumes in decibels; a slider below MIN_VOLUME silences its mixer.
  static constexpr int MAX_VOLUME = 6;
  static constexpr int MIN_VOLUME = -31;
  static constexpr int MIN_SLIDER = -32;
  static constexpr float SILENT_VOLUME = -1000.0f;

  static constexpr const char* QUALITY_KEY = SaveKeys::QualityLevel;
  static constexpr const char* GAMEPLAY_VOLUME_KEY = SaveKeys::GameplayVolume;
  static constexpr const char* MUSIC_VOLUME_KEY = SaveKeys::MusicVolume;
  static constexpr const char* FULLSCREEN_KEY = SaveKeys::Fullscreen;
  static constexpr const char* UNITS_KEY = SaveKeys::SpeedUnits;

  struct QualityPreset {
    int enginePreset;
    int maxShaderLod;
    bool blooms;
  };
  static constexpr std::array<QualityPreset, 3> QUALITY_LEVELS = {{{0, 300, false}, {1, 300, false}, {2, 900, true}}};
  static constexpr std::array<const char*, 3> QUALITY_NAMES = {"Low", "Medium", "High"};

  Color selectedColor = Color(1.0f, 0.8f, 0.2f, 1.0f);
  int qualityLevel = 2;
  bool fullscreen = false;
  SpeedUnits units = SpeedUnits::Kmh;
  AudioMixerGroupPtr gameplayMixer;
  AudioMixerGroupPtr musicMixer;

  std::function<void(const QualityPreset&)> applyQuality;
  std::function<void(int level)> showQualityLevel;
  // The sliders take the stored volumes when the menu starts.
  std::function<void(float gameplay, float music)> showVolumes;
  // Switches the window (installed by the program that owns one).
  static inline std::function<void(bool fullscreen)> applyFullscreen;
  // What the window shows now (it may have been switched by its own key); unset without a window.
  static inline std::function<bool()> readFullscreen;

  // Start: applies the stored quality level (2 on a first start, which is then stored and saved), the stored
  // volumes (each mixer's current volume when none is stored), the fullscreen choice and the units.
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
  // The volumes as the sliders hold them.
  float gameplayVolume() const { return m_gameplayVolume; }
  float musicVolume() const { return m_musicVolume; }

  // Applied, stored and saved.
  void SetFullscreen(bool on);
  void SetUnits(SpeedUnits chosen);
  // The window was switched by its own key: the choice is stored and saved (and the scene's settings, when
  // there are some, follow), so that the next start opens the same way.
  static void FullscreenSwitched(bool on);

  // What the mixer is given for a slider value.
  static float MixerVolume(float sliderValue) {
    return sliderValue < static_cast<float>(MIN_VOLUME) ? SILENT_VOLUME : sliderValue;
  }
  // The stored fullscreen choice (false when none is stored or it is damaged), for a program opening its
  // window before any scene exists.
  static bool StoredFullscreen();
  // A speed in metres per second in the chosen units, rounded, and the units' text ("km/h", "mph").
  static int Speed(float metresPerSecond, SpeedUnits units);
  static const char* UnitsText(SpeedUnits units);
  bool listening() const { return m_listening; }

 private:
  void ApplyVolume(const AudioMixerGroupPtr& mixer, const char* key, float value, float& held);
  static float StoredVolume(const AudioMixerGroupPtr& mixer, const char* key);
  bool m_listening = false;
  float m_gameplayVolume = 0;
  float m_musicVolume = 0;
};

}  // namespace ovalon
