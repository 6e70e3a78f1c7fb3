/*
 * Builds the settings panel and keeps its widgets in step with GameSettings. Build lays out the
 * rows, stores the widgets in the SettingsScreen component and connects both the pointer handlers
 * and the hub's keyboard stops to the same methods. Each change goes to GameSettings first, and
 * Refresh then reads the result back, so the widgets show what the settings hold and not what was
 * asked for. Without a GameSettings instance the handlers do nothing.
 */
#include "game/scenes/SettingsScreen.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/GameSettings.h"
#include "game/scenes/MenuHub.h"
#include "game/scenes/RunScreensWidgets.h"
#include "game/scenes/ScreenRegistry.h"

namespace ovalon {

using namespace RunScreensWidgets;

namespace {

constexpr float kRowHeight = 84.0f;
const Color kOff{0.2f, 0.22f, 0.28f, 0.95f};

// One setting: its label on the left of the body, `top` units below the body's top; returns the row.
GameObject* Row(Transform* body, const char* name, const char* label, float top) {
  GameObject* row = CreateUIObject(name, body);
  auto* rect = row->GetComponent<RectTransform>();
  // Anchored along the body's top edge with the pivot at the row's own top, so a larger `top`
  // moves the row down.
  rect->SetAnchors({0, 1}, {1, 1});
  rect->SetPivot({0.5f, 1});
  rect->SetAnchoredPosition({0, -top});
  // The row is 72 units high, which leaves 12 of the 84 as the gap to the next one.
  rect->SetSizeDelta({0, kRowHeight - 12});
  Plate(row, {0, 0, 0, 0.35f});
  GameObject* text = CreateUIObject("Label", row->transform());
  auto* tr = text->GetComponent<RectTransform>();
  tr->SetAnchors({0, 0}, {0.36f, 1});
  tr->SetOffsetMin({20, 0});
  tr->SetOffsetMax({0, 0});
  AddLabel(text, label, 26, kWhite, FontStyle::Bold, TextAnchor::MiddleLeft);
  return row;
}

// A control in the right part of a row, between the fractions x0 and x1 of its width.
GameObject* Control(GameObject* row, const char* name, float x0, float x1) {
  GameObject* go = CreateUIObject(name, row->transform());
  auto* rect = go->GetComponent<RectTransform>();
  // The anchors are fractions of the row, so controls keep their shares at any width; the offsets
  // below add a margin of 6 units at the sides and 10 above and below.
  rect->SetAnchors({x0, 0}, {x1, 1});
  rect->SetOffsetMin({6, 10});
  rect->SetOffsetMax({-6, -10});
  return go;
}

// `label` may be null when the caller has no need to change the caption by pointer; the quality
// buttons do this, and Refresh finds their text through the button's children.
Button* ChoiceButton(GameObject* row, const char* name, float x0, float x1, const char* caption, Text** label) {
  GameObject* go = Control(row, name, x0, x1);
  Button* button = MakeButton(go, kOff);
  GameObject* text = CreateUIObject("Caption", go->transform());
  text->GetComponent<RectTransform>()->Stretch();
  Text* t = AddLabel(text, caption, 24, kWhite, FontStyle::Bold);
  if (label) *label = t;
  return button;
}

Slider* VolumeSlider(GameObject* row, Text** value) {
  GameObject* go = Control(row, "Slider", 0.38f, 0.84f);
  Image* track = Plate(go, {0.12f, 0.13f, 0.17f, 1});
  track->raycastTarget = true;
  auto* slider = go->AddComponent<Slider>();
  slider->targetGraphic = track;
  GameObject* fillArea = CreateUIObject("Fill", go->transform());
  auto* fill = fillArea->GetComponent<RectTransform>();
  fill->SetAnchors({0, 0}, {0, 1});
  fill->SetSizeDelta({0, 0});
  Plate(fillArea, kOrange);
  GameObject* handle = CreateUIObject("Handle", go->transform());
  auto* handleRect = handle->GetComponent<RectTransform>();
  handleRect->SetSizeDelta({22, 20});
  Plate(handle, kWhite);
  slider->fillRect = fill;
  slider->handleRect = handleRect;
  // The range is set before Build adds the change listener, so a value moved by these calls cannot
  // reach the settings.
  slider->SetMinValue(static_cast<float>(GameSettings::MIN_SLIDER));
  slider->SetMaxValue(static_cast<float>(GameSettings::MAX_VOLUME));
  slider->SetWholeNumbers(true);
  GameObject* text = Control(row, "Value", 0.84f, 1.0f);
  *value = AddLabel(text, "", 22, kWhite, FontStyle::Bold, TextAnchor::MiddleRight);
  return slider;
}

}  // namespace

// Returns either a literal or the caller's buffer, so the result must not outlive that buffer.
// Values are rounded to whole decibels: 3 gives "+3 dB", 0 gives "0 dB" and -12.4 gives "-12 dB".
const char* SettingsScreen::VolumeText(float value, char (&buffer)[16]) {
  if (GameSettings::MixerVolume(value) == GameSettings::SILENT_VOLUME) return "Off";
  const int db = static_cast<int>(std::lround(value));
  std::snprintf(buffer, sizeof buffer, db > 0 ? "+%d dB" : "%d dB", db);
  return buffer;
}

void SettingsScreen::Refresh() {
  GameSettings* settings = GameSettings::instance;
  if (!settings) return;
  // When a reader is set, the window's state replaces the stored flag before the caption is chosen
  // from it.
  if (GameSettings::readFullscreen) settings->fullscreen = GameSettings::readFullscreen();
  for (size_t i = 0; i < qualityButtons.size(); ++i)
    if (Button* b = qualityButtons[i]) {
      // A level that matches no index leaves all the buttons in the off colour.
      const Color face = static_cast<int>(i) == settings->qualityLevel ? settings->selectedColor : kOff;
      if (auto* image = b->GetComponent<Image>()) image->color = face;
      if (Text* t = b->GetComponentInChildren<Text>()) t->color = static_cast<int>(i) == settings->qualityLevel ? kInk : kWhite;
    }
  char buffer[16];
  // Setting the value with notification would call OnVolume, which calls Refresh again.
  if (effectsVolume) effectsVolume->SetValueWithoutNotify(settings->gameplayVolume());
  if (musicVolume) musicVolume->SetValueWithoutNotify(settings->musicVolume());
  if (effectsValue) effectsValue->text = VolumeText(settings->gameplayVolume(), buffer);
  if (musicValue) musicValue->text = VolumeText(settings->musicVolume(), buffer);
  if (fullscreenText) fullscreenText->text = settings->fullscreen ? "On" : "Off";
  if (unitsText) unitsText->text = GameSettings::UnitsText(settings->units);
}

void SettingsScreen::SetQuality(int level) {
  if (!GameSettings::instance) return;
  PlayClick();
  GameSettings::instance->SetQualityLevel(level);
  Refresh();
}

void SettingsScreen::StepQuality(int step) {
  // The sum is passed on without a range check, so its limits are left to SetQualityLevel.
  if (GameSettings::instance) SetQuality(GameSettings::instance->qualityLevel + step);
}

void SettingsScreen::StepVolume(Slider* slider, int step) {
  // Goes through SetValue so that the slider's listener stores the volume and refreshes the text,
  // just as a drag does.
  if (slider) slider->SetValue(slider->value() + static_cast<float>(step));
}

void SettingsScreen::OnVolume(Slider* slider, float value) {
  GameSettings* settings = GameSettings::instance;
  if (!settings) return;
  // The slider's address tells the two volumes apart, and anything but the effects slider counts
  // as music; Build must therefore store effectsVolume before a change can arrive.
  if (slider == effectsVolume) settings->OnGameplayVolumeChanged(value);
  else settings->OnMusicVolumeChanged(value);
  Refresh();
}

void SettingsScreen::ToggleFullscreen() {
  if (!GameSettings::instance) return;
  PlayClick();
  GameSettings::instance->SetFullscreen(!GameSettings::instance->fullscreen);
  // Reads the window back where a reader is set, so the caption follows the real state even if the
  // switch did not take place.
  Refresh();
}

void SettingsScreen::ToggleUnits() {
  if (!GameSettings::instance) return;
  PlayClick();
  const SpeedUnits now = GameSettings::instance->units;
  GameSettings::instance->SetUnits(now == SpeedUnits::Kmh ? SpeedUnits::Mph : SpeedUnits::Kmh);
  Refresh();
}

GameObject* SettingsScreen::Build(HubScreenBuild& build) {
  // The name has to match the registry's entry, because the result is used without a null test.
  const ScreenEntry* entry = ScreenRegistry::Find("Settings");
  MenuHub::Frame frame = MenuHub::BuildFrame(build.ui, build.hub, entry->name.c_str(), entry->caption.c_str());
  // Should adding the component enable it at once, Refresh meets widget pointers that are still
  // null, which is why it tests each one.
  auto* screen = frame.panel->AddComponent<SettingsScreen>();
  MenuHub& hub = build.hub;
  const int slot = build.slot;
  float top = 8;

  GameObject* quality = Row(frame.body, "Quality", "Graphics", top);
  top += kRowHeight;
  for (int i = 0; i < 3; ++i) {
    // The three buttons share the right 62% of the row: they start at 0.38, 0.587 and 0.793, and
    // the last ends at 1.
    const float x0 = 0.38f + 0.62f * static_cast<float>(i) / 3.0f;
    Button* b = ChoiceButton(quality, GameSettings::QUALITY_NAMES[static_cast<size_t>(i)], x0, x0 + 0.62f / 3.0f,
                             GameSettings::QUALITY_NAMES[static_cast<size_t>(i)], nullptr);
    b->onClick.AddListener([screen, i] { screen->SetQuality(i); });
    screen->qualityButtons[static_cast<size_t>(i)] = b;
  }
  // The level buttons are one stop: Left and Right change the level, Enter takes the next one.
  auto* qualityStop = quality->AddComponent<Selectable>();
  qualityStop->transition = Selectable::Transition::None;
  hub.AddStop(slot, qualityStop, [screen](int step) { screen->StepQuality(step); }, MenuHub::Axis::Horizontal);

  struct Volume {
    const char* name;
    const char* label;
    Slider** slider;
    Text** value;
  };
  // Each entry carries the addresses of the screen's own fields, so one loop builds both rows and
  // fills in the right pointers.
  for (const Volume& v : {Volume{"EffectsVolume", "Effects", &screen->effectsVolume, &screen->effectsValue},
                          Volume{"MusicVolume", "Music", &screen->musicVolume, &screen->musicValue}}) {
    GameObject* row = Row(frame.body, v.name, v.label, top);
    top += kRowHeight;
    Slider* slider = VolumeSlider(row, v.value);
    *v.slider = slider;
    // Added after the field above is filled, since OnVolume compares against it.
    slider->onValueChanged.AddListener([screen, slider](float value) { screen->OnVolume(slider, value); });
    hub.AddStop(slot, slider, [screen, slider](int step) { screen->StepVolume(slider, step); },
                MenuHub::Axis::Horizontal);
  }

  GameObject* window = Row(frame.body, "Fullscreen", "Fullscreen", top);
  top += kRowHeight;
  // "Off" here and "km/h" below are only first captions; Refresh overwrites them from the
  // settings.
  screen->fullscreenButton = ChoiceButton(window, "Toggle", 0.38f, 0.62f, "Off", &screen->fullscreenText);
  screen->fullscreenButton->onClick.AddListener([screen] { screen->ToggleFullscreen(); });
  hub.AddStop(slot, screen->fullscreenButton);

  // The last row, at 344 units after 8, 92, 176 and 260; a row added below it must first advance
  // `top`.
  GameObject* units = Row(frame.body, "Units", "Speed", top);
  screen->unitsButton = ChoiceButton(units, "Toggle", 0.38f, 0.62f, "km/h", &screen->unitsText);
  screen->unitsButton->onClick.AddListener([screen] { screen->ToggleUnits(); });
  hub.AddStop(slot, screen->unitsButton);

  hub.AddStop(slot, frame.back);
  return frame.panel;
}

}  // namespace ovalon
