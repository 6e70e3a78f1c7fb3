#pragma once
// The settings screen: the graphics quality (three levels), the effects and music volumes, the window's
// fullscreen choice and the units of the speed on the run's overlay. Every change goes to the scene's
// GameSettings at once (applied and stored); the screen shows what the settings hold each time it is shown
// and after each change. From the keyboard: Left and Right change the quality and the volumes, Enter switches
// fullscreen and the units.
#include <array>

#include "engine/core/Behaviour.h"

namespace ovalon {

class Button;
class GameObject;
class Image;
class Slider;
class Text;
struct HubScreenBuild;

class SettingsScreen : public Behaviour {
 public:
  std::array<Button*, 3> qualityButtons{};
  Slider* effectsVolume = nullptr;
  Slider* musicVolume = nullptr;
  Text* effectsValue = nullptr;
  Text* musicValue = nullptr;
  Button* fullscreenButton = nullptr;
  Text* fullscreenText = nullptr;
  Button* unitsButton = nullptr;
  Text* unitsText = nullptr;

  void OnEnable() override { Refresh(); }
  // The widgets as the settings hold them (the sliders without running their handlers).
  void Refresh();

  void SetQuality(int level);
  void StepQuality(int step);
  void StepVolume(Slider* slider, int step);
  void ToggleFullscreen();
  void ToggleUnits();
  // A volume as the screen writes it: "Off" below the quietest level, else decibels.
  static const char* VolumeText(float value, char (&buffer)[16]);

  static GameObject* Build(HubScreenBuild& build);

 private:
  void OnVolume(Slider* slider, float value);
};

}  // namespace ovalon
