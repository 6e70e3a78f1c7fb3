#include "game/scenes/GameMenu.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PlayerHealth.h"
#include "game/core/GameplayManager.h"
#include "game/data/GameData.h"
#include "game/data/NumberFormat.h"
#include "game/presentation/GameClips.h"
#include "game/presentation/MenuSounds.h"
#include "game/scenes/CountdownText.h"
#include "game/scenes/SceneTuning.h"
#include "game/scenes/WreckReturn.h"

namespace ovalon {

using GM = GameplayManager;

namespace {

GameObject* UiObject(const char* name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size) {
  GameObject* go = CreateUIObject(name, parent);
  RectTransform* rt = go->GetComponent<RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot({0.5f, 0.5f});
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
  return go;
}

GameObject* Panel(const char* name, Transform* parent) {
  GameObject* go = CreateUIObject(name, parent);
  go->GetComponent<RectTransform>()->Stretch();
  return go;
}

Text* Label(GameObject* go, const char* text, int size, Color color, FontStyle style = FontStyle::Normal,
            TextAnchor alignment = TextAnchor::MiddleCenter) {
  Text* t = go->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->fontStyle = style;
  t->color = color;
  t->alignment = alignment;
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  t->verticalOverflow = VerticalWrapMode::Overflow;
  t->raycastTarget = false;
  return t;
}

Image* Plate(GameObject* go, Color color) {
  Image* image = go->AddComponent<Image>();
  image->color = color;
  image->raycastTarget = false;
  return image;
}

Button* MakeButton(GameObject* go, Color face, Image** faceOut = nullptr) {
  Image* image = go->AddComponent<Image>();
  image->color = face;
  Button* button = go->AddComponent<Button>();
  button->targetGraphic = image;
  button->colors.highlightedColor = {1.0f, 0.92f, 0.85f, 1};
  button->colors.pressedColor = {0.75f, 0.7f, 0.65f, 1};
  button->colors.selectedColor = Color::white();
  if (faceOut) *faceOut = image;
  return button;
}

void PlayClick() {
  if (MenuSounds::instance) MenuSounds::instance->PlayClip(GameClips::Get().click);
}

}  // namespace

// ---- MenuController ----

void MenuController::Race() {
  if (!GM::instance || GM::CurrentState != GM::GameState::MainMenu) return;
  PlayClick();
  GM::instance->StartNewRun();
}

void MenuController::SelectMode(int mode) {
  if (!GM::instance || GM::CurrentState != GM::GameState::MainMenu) return;
  PlayClick();
  if (static_cast<int>(GM::CurrentMode) != mode) GM::instance->SetGameMode(static_cast<GM::GameMode>(mode));
}

void MenuController::Update() {
  const bool inMenu = GM::CurrentState == GM::GameState::MainMenu;
  if (mainMenu && mainMenu->activeSelf() != inMenu) mainMenu->SetActive(inMenu);
  if (wreckNotice && wreckNotice->activeSelf() != GM::isEnded()) wreckNotice->SetActive(GM::isEnded());
  if (runUI && runUI->activeSelf() && !GM::isRunning()) runUI->SetActive(false);

  if (inMenu) {
    if (Input::GetKeyDown(Key::Enter)) Race();
    if (Input::GetKeyDown(Key::Alpha1)) SelectMode(0);
    if (Input::GetKeyDown(Key::Alpha2)) SelectMode(1);
    if (Input::GetKeyDown(Key::Alpha3)) SelectMode(2);
    if (Input::GetKeyDown(Key::Escape)) Platform::RequestQuit();
    const size_t mode = static_cast<size_t>(GM::CurrentMode);
    for (size_t i = 0; i < modeFaces.size(); ++i)
      if (modeFaces[i]) modeFaces[i]->color = i == mode ? selectedMode : otherMode;
    const int cash = GameData::GetCash();
    if (cashLabel && cash != m_shownCash) {
      m_shownCash = cash;
      cashLabel->text.assign(1, '$');
      cashLabel->text.append(NumberFormat::N(static_cast<int64_t>(cash)));
    }
  } else if (Input::GetKeyDown(Key::Escape) && GM::instance) {
    GM::instance->StartMenuAnimations();
  }
}

// ---- RunHud ----

void RunHud::Update() {
  const PlayerHealth* health = PlayerHealth::instance;
  if (healthFill && health) {
    healthFill->fillAmount = health->healthBarFill;
    healthFill->color = health->healthBarColor;
  }
  const PlayerController* controller = PlayerController::instance;
  if (!controller) return;
  if (speedLabel && controller->m_rigidbody) {
    const int kmh = static_cast<int>(std::lround(controller->m_rigidbody->velocity().magnitude() * 3.6f));
    if (kmh != m_speed) {
      m_speed = kmh;
      std::snprintf(m_buffer, sizeof m_buffer, "%d km/h", kmh);
      speedLabel->text.assign(m_buffer);
    }
  }
  if (timeLabel) {
    const int seconds = static_cast<int>(controller->runTime);
    if (seconds != m_seconds) {
      m_seconds = seconds;
      std::snprintf(m_buffer, sizeof m_buffer, "%d:%02d", seconds / 60, seconds % 60);
      timeLabel->text.assign(m_buffer);
    }
  }
}

// ---- The canvas ----

MenuObjects GameMenu::Build(Scene& scene, const GameTuning& tuning) {
  MenuObjects out;
  scene.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  GameObject* root = scene.CreateGameObject("Canvas");
  root->AddComponent<RectTransform>();
  Canvas* canvas = root->AddComponent<Canvas>();
  canvas->uiScaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
  canvas->referenceResolution = {1280, 720};
  canvas->matchWidthOrHeight = 0.5f;
  root->AddComponent<GraphicRaycaster>();
  out.canvas = root;
  Transform* ui = root->transform();
  const Color white = Color::white();
  const Color ink{0.12f, 0.08f, 0.04f, 1};
  const Color shade{0.05f, 0.06f, 0.1f, 0.55f};

  // ---- Main menu ----
  GameObject* menu = Panel("MainMenu", ui);
  Plate(UiObject("TitlePlate", menu->transform(), {0.5f, 1}, {0, -92}, {760, 150}), shade);
  Label(UiObject("Title", menu->transform(), {0.5f, 1}, {0, -72}, {700, 96}), "OVALON", 88, white, FontStyle::Bold);
  Label(UiObject("Tagline", menu->transform(), {0.5f, 1}, {0, -136}, {700, 32}),
        "One-touch oval racing", 26, {1.0f, 0.85f, 0.35f, 1});

  GameObject* cashPlate = UiObject("CashPlate", menu->transform(), {1, 1}, {-120, -44}, {200, 52});
  Plate(cashPlate, shade);
  Text* cash = Label(UiObject("Cash", cashPlate->transform(), {0.5f, 0.5f}, {0, 0}, {190, 48}), "$0", 30, white,
                     FontStyle::Bold);

  const char* modes[3] = {"Ovalon", "Dustara", "Mirrex"};
  const char* captions[3] = {"paved, turning left", "dirt, turning left", "paved, turning right"};
  auto* controller = root->AddComponent<MenuController>();
  for (int i = 0; i < 3; ++i) {
    GameObject* go = UiObject(modes[i], menu->transform(), {0.5f, 0}, {-230.0f + 230.0f * i, 190}, {210, 64});
    Image* face = nullptr;
    Button* button = MakeButton(go, controller->otherMode, &face);
    button->onClick.AddListener([controller, i] { controller->SelectMode(i); });
    Label(UiObject("Name", go->transform(), {0.5f, 0.5f}, {0, 10}, {200, 32}), modes[i], 28, white, FontStyle::Bold);
    Label(UiObject("Caption", go->transform(), {0.5f, 0.5f}, {0, -16}, {200, 22}), captions[i], 16,
          {0.92f, 0.93f, 0.96f, 1});
    out.modeButtons[static_cast<size_t>(i)] = button;
    controller->modeFaces[static_cast<size_t>(i)] = face;
  }

  GameObject* race = UiObject("Race", menu->transform(), {0.5f, 0}, {0, 92}, {320, 86});
  Button* raceButton = MakeButton(race, {0.96f, 0.58f, 0.12f, 1});
  raceButton->onClick.AddListener([controller] { controller->Race(); });
  Label(UiObject("Caption", race->transform(), {0.5f, 0.5f}, {0, 0}, {320, 86}), "Race", 44, ink, FontStyle::Bold);
  out.raceButton = raceButton;

  Label(UiObject("Controls", menu->transform(), {0.5f, 0}, {0, 28}, {1100, 28}),
        "Hold <b>Space</b>, the <b>mouse button</b> or a <b>finger</b> to turn in - let go to drift out", 20, white);

  // ---- The run's overlay ----
  GameObject* run = Panel("RunUI", ui);
  GameObject* bar = UiObject("HealthBar", run->transform(), {0, 1}, {210, -40}, {300, 24});
  Plate(bar, shade);
  GameObject* fillObject = UiObject("Fill", bar->transform(), {0.5f, 0.5f}, {0, 0}, {292, 16});
  Image* fill = Plate(fillObject, {0.3f, 0.8f, 0.4f, 1});
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  fill->fillOrigin = Image::OriginLeft;
  GameObject* icon = UiObject("HealthIcon", run->transform(), {0, 1}, {38, -40}, {34, 34});
  Plate(icon, {0.95f, 0.25f, 0.2f, 1});
  Label(UiObject("Cross", icon->transform(), {0.5f, 0.5f}, {0, 1}, {34, 34}), "+", 32, white, FontStyle::Bold);
  auto* hud = run->AddComponent<RunHud>();
  hud->healthFill = fill;
  hud->speedLabel = Label(UiObject("Speed", run->transform(), {1, 0}, {-130, 50}, {240, 56}), "", 40, white,
                          FontStyle::Bold, TextAnchor::MiddleRight);
  hud->timeLabel = Label(UiObject("Time", run->transform(), {0.5f, 1}, {0, -40}, {200, 44}), "", 34, white,
                         FontStyle::Bold);
  run->SetActive(false);
  out.runUI = run;
  out.healthIcon = icon;

  // ---- Countdown ----
  GameObject* countdownObject = UiObject("Countdown", ui, {0.5f, 0.5f}, {0, 90}, {400, 180});
  auto* countdown = countdownObject->AddComponent<CountdownText>();
  countdown->label = Label(countdownObject, "", 140, {1.0f, 0.9f, 0.3f, 1}, FontStyle::Bold);
  countdownObject->SetActive(false);
  out.countdown = countdown;

  // ---- After a wreck ----
  GameObject* notice = Panel("WreckNotice", ui);
  Plate(UiObject("Plate", notice->transform(), {0.5f, 0.5f}, {0, 110}, {560, 150}), shade);
  Label(UiObject("Wrecked", notice->transform(), {0.5f, 0.5f}, {0, 130}, {540, 90}), "Wrecked!", 80,
        {1.0f, 0.35f, 0.25f, 1}, FontStyle::Bold);
  Label(UiObject("Back", notice->transform(), {0.5f, 0.5f}, {0, 68}, {540, 30}), "Back to the menu in a moment",
        22, white);
  GameObject* badge = UiObject("HighScore", notice->transform(), {0.5f, 0.5f}, {0, 10}, {360, 44});
  Plate(badge, {0.96f, 0.58f, 0.12f, 1});
  Label(UiObject("Caption", badge->transform(), {0.5f, 0.5f}, {0, 0}, {360, 44}), "New high score!", 28, ink,
        FontStyle::Bold);
  badge->SetActive(false);
  notice->SetActive(false);
  out.highScore = badge;

  controller->mainMenu = menu;
  controller->wreckNotice = notice;
  controller->runUI = run;
  controller->cashLabel = cash;
  controller->raceButton = raceButton;
  out.controller = controller;

  out.wreckReturn = root->AddComponent<WreckReturn>();
  out.wreckReturn->returnDelay = tuning.menu.returnDelay;
  return out;
}

void GameMenu::Connect(Scene& scene, const MenuObjects& menu) {
  (void)scene;
  if (GM::instance) {
    GM::instance->RunUI = menu.runUI;
    GM::instance->highScore = menu.highScore;
  }
}

}  // namespace ovalon
