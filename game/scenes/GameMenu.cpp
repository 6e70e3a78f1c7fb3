/*
 * Builds the scene's canvas in code, runs the main menu on it and wires its widgets to the
 * managers. Build creates the shared components first, then the panels that refer to them, and
 * collects in a MenuObjects what others need; Connect later passes those pointers to the managers
 * it finds in the scene. While the game is in its main menu, MenuController polls the game's state
 * each frame and rewrites labels from it, and button clicks and keys end in the same Race and
 * SelectMode. A screen's position in the canvas's menus list is its index everywhere, so the order
 * of building matters.
 */
#include "game/scenes/GameMenu.h"

#include <algorithm>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/cars/PlayerHealth.h"
#include "game/data/GameData.h"
#include "game/data/NumberFormat.h"
#include "game/flow/GameplayManager.h"
#include "game/flow/ResumeRunHelper.h"
#include "game/menus/UITransitionGroup.h"
#include "game/scenes/CountdownText.h"
#include "game/menus/ScrollingTicker.h"
#include "game/scenes/MenuBand.h"
#include "game/scenes/MenuHub.h"
#include "game/scenes/PanelTransitions.h"
#include "game/scenes/RunScreens.h"
#include "game/scenes/RunScreensLayout.h"
#include "game/scenes/RunScreensWidgets.h"
#include "game/scenes/SceneTuning.h"
#include "game/scenes/ScreenFit.h"
#include "game/scenes/ScreenRegistry.h"
#include "game/scoring/GameplayCanvas.h"
#include "game/scoring/ScoreManager.h"
#include "game/spawning/ObstacleSpawner.h"

namespace ovalon {

using GM = GameplayManager;
using namespace RunScreensWidgets;

// ---- MenuController ----

void MenuController::Race() {
  // Clicks and keys both arrive here, so the state is checked here too: a press outside the main
  // menu does nothing.
  if (!GM::instance || RunState::state() != GM::GameState::MainMenu) return;
  // With the run screens wired up, they take over the whole start; the lines below are the direct
  // route for a controller used without them.
  if (screens && screens->canvas) {
    screens->Race();
    return;
  }
  PlayClick();
  GM::instance->StartNewRun();
}

void MenuController::SelectMode(GameMode mode) {
  if (!GM::instance || RunState::state() != GM::GameState::MainMenu) return;
  PlayClick();
  // The click sounds even for the mode already selected, but the mode is set only when it differs.
  if (RunState::mode() != mode) GM::instance->SetGameMode(mode);
}

bool MenuController::HandleKeys() {
  if (RunState::state() != GM::GameState::MainMenu) return false;
  // One chain, so a frame acts on at most one key, with Enter tested first.
  if (Input::GetKeyDown(Key::Enter))
    Race();
  else if (Input::GetKeyDown(Key::Alpha1))
    SelectMode(GameMode::Ovalon);
  else if (Input::GetKeyDown(Key::Alpha2))
    SelectMode(GameMode::Dustara);
  else if (Input::GetKeyDown(Key::Alpha3))
    SelectMode(GameMode::Mirrex);
  else if (Input::GetKeyDown(Key::Escape))
    Platform::RequestQuit();
  else
    return false;
  // Reports that a menu key went down, not that anything changed: pressing 1 with the first mode
  // already selected still returns true.
  return true;
}

void MenuController::Update() {
  if (RunState::state() != GM::GameState::MainMenu) {
    // Clearing this makes the first frame back in the menu read the high score again, which a run
    // may have raised.
    m_inMenu = false;
    return;
  }
  const size_t mode = static_cast<size_t>(RunState::mode());
  // The mode's numeric value is the index into modeFaces. BuildMainMenu stores the faces by the
  // same cast, so the two must stay in step.
  for (size_t i = 0; i < modeFaces.size(); ++i)
    if (modeFaces[i]) modeFaces[i]->color = i == mode ? selectedMode : otherMode;
  // The high score changes only between runs: read it when the menu opens and when the mode changes.
  const int modeIndex = static_cast<int>(mode);
  if (highScoreLabel && (!m_inMenu || modeIndex != m_shownMode)) {
    // The band's standings and title follow: a new mode, or a new high score after a run.
    if (band && m_shownMode >= 0) {
      // m_shownMode is -1 until the label has been filled once, so that first pass leaves the band
      // as it was built.
      band->RefreshStandings();
      band->SetTitleByGameMode();
    }
    m_shownMode = modeIndex;
    highScoreLabel->text.assign(RunState::modeInfo().name);
    highScoreLabel->text.append(" best  ");
    highScoreLabel->text.append(NumberFormat::N(static_cast<int64_t>(GameData::GetCurrentHighScore())));
  }
  // Set after the check above, which needs to see whether the previous frame was already in the
  // menu.
  m_inMenu = true;
  const std::string& notice = GameData::playerNotice();
  // Compared with the label itself, so the text is assigned only on a change, and a notice that
  // becomes empty clears the label.
  if (noticeLabel && noticeLabel->text != notice) noticeLabel->text.assign(notice);
  const int cash = GameData::GetCash();
  // m_shownCash starts at -1, so a balance of 0 is still written on the first frame.
  if (cashLabel && cash != m_shownCash) {
    m_shownCash = cash;
    cashLabel->text.assign(1, '$');
    cashLabel->text.append(NumberFormat::N(static_cast<int64_t>(cash)));
  }
}

// ---- The canvas ----

namespace {

// Fills the controller's labels and the button lists of out. It reads out.fit and out.hub, so both
// must be set before the call.
GameObject* BuildMainMenu(Transform* ui, MenuController* controller, MenuObjects& out) {
  GameObject* menu = Panel("MainMenu", ui);
  Transform* m = menu->transform();
  ScreenFit* fit = out.fit;
  GameObject* titlePlate = CreateUIObject("TitlePlate", m, {0.5f, 1}, {0, -92}, {760, 150});
  EdgedPlate(titlePlate, kShade);
  // The position and size given at creation are for the wide layout; each AddPlace registers the
  // narrow one for the same rectangle.
  fit->AddPlace(titlePlate->GetComponent<RectTransform>(), {0, -92}, {720, 150});
  Outlined(AddLabel(CreateUIObject("Title", m, {0.5f, 1}, {0, -72}, {700, 96}), "OVALON", 88, kWhite, FontStyle::Bold));
  Outlined(AddLabel(CreateUIObject("Tagline", m, {0.5f, 1}, {0, -136}, {700, 32}), "One-touch oval racing", 26, kGold));
  GameObject* notice = CreateUIObject("SaveNotice", m, {0.5f, 1}, {0, -184}, {1000, 26});
  fit->AddPlace(notice->GetComponent<RectTransform>(), {0, -250}, {700, 52});
  controller->noticeLabel = Outlined(AddLabel(notice, "", 20, kRed, FontStyle::Bold));
  controller->noticeLabel->horizontalOverflow = HorizontalWrapMode::Wrap;

  // The cash beside the title, below it on a narrow screen.
  GameObject* cashPlate = CreateUIObject("CashPlate", m, {1, 1}, {-120, -44}, {200, 60});
  EdgedPlate(cashPlate, kShade);
  fit->AddPlace(cashPlate->GetComponent<RectTransform>(), {-120, -206}, {200, 60});
  AddLabel(CreateUIObject("Caption", cashPlate->transform(), {0.5f, 1}, {0, -11}, {190, 18}), "CASH", 14, kGold,
           FontStyle::Bold);
  controller->cashLabel = AddLabel(CreateUIObject("Cash", cashPlate->transform(), {0.5f, 0.5f}, {0, -8}, {190, 40}),
                                   "$0", 28, kWhite, FontStyle::Bold);

  for (GameMode mode : kGameModes) {
    const int i = static_cast<int>(mode);
    const GameModeInfo& info = GameModes::Get(mode);
    const std::string caption =
        std::string(info.dirt ? "dirt" : "paved") + ", turning " + (info.rightTurn ? "right" : "left");
    // The three modes land at x = -230, 0 and 230; at 210 wide, the buttons have gaps of 20
    // between them.
    const Vector2 at{-230.0f + 230.0f * i, 190};
    GameObject* go = CreateUIObject(info.name, m, {0.5f, 0}, at, {210, 64});
    fit->AddPlace(go->GetComponent<RectTransform>(), {at.x, 206}, {210, 64});
    Image* face = nullptr;
    Button* button = MakeButton(go, controller->otherMode, &face);
    // mode is captured by value because the loop variable is gone by the time of a click.
    button->onClick.AddListener([controller, mode] { controller->SelectMode(mode); });
    AddLabel(CreateUIObject("Name", go->transform(), {0.5f, 0.5f}, {0, 10}, {200, 32}), info.name.c_str(), 28, kWhite,
             FontStyle::Bold);
    AddLabel(CreateUIObject("Caption", go->transform(), {0.5f, 0.5f}, {0, -16}, {200, 22}), caption.c_str(), 16,
             {0.92f, 0.93f, 0.96f, 1});
    out.modeButtons[static_cast<size_t>(i)] = button;
    controller->modeFaces[static_cast<size_t>(i)] = face;
  }
  GameObject* best = CreateUIObject("HighScore", m, {0.5f, 0}, {0, 246}, {680, 32});
  fit->AddPlace(best->GetComponent<RectTransform>(), {0, 262}, {680, 32});
  controller->highScoreLabel = Outlined(AddLabel(best, "", 24, kGold, FontStyle::Bold));
  // Reserved up front so that the assign and appends in MenuController::Update normally reuse the
  // buffer.
  controller->highScoreLabel->text.reserve(48);

  Button* race = CaptionedButton("Race", m, {0.5f, 0}, {0, 92}, {320, 86}, "Race", 44, kOrange, kInk);
  fit->AddPlace(race->GetComponent<RectTransform>(), {0, 110}, {320, 86});
  race->onClick.AddListener([controller] { controller->Race(); });
  controller->raceButton = race;
  out.raceButton = race;

  // One button per screen of the registry, in rows under the title: five to a row on a wide canvas, three on
  // a narrow one (there below the cash).
  const std::vector<ScreenEntry>& entries = ScreenRegistry::Entries();
  out.screenButtons.clear();
  for (size_t i = 0; i < entries.size(); ++i) {
    // Centres each row on its own count, so a short last row sits in the middle. With 7 entries at
    // five to a row, entry 5 is the first of two: its x is (0 - 0.5) * 220 = -110, entry 6 gets
    // 110, and both lie 68 below the first row.
    auto at = [&](size_t perRow, float top) {
      const size_t row = i / perRow, col = i % perRow;
      const size_t inRow = std::min(perRow, entries.size() - row * perRow);
      return Vector2{(static_cast<float>(col) - (static_cast<float>(inRow) - 1) / 2) * 220.0f,
                     top - 68.0f * static_cast<float>(row)};
    };
    const ScreenEntry& entry = entries[i];
    Button* b = CaptionedButton(entry.name.c_str(), m, {0.5f, 1}, at(5, -214), {200, 56}, entry.caption.c_str(), 28,
                                kSlate, kWhite);
    fit->AddPlace(b->GetComponent<RectTransform>(), at(3, -282), {200, 56});
    // The hub pointer and a copy of the name are stored in the listener, so it doesn't depend on
    // this loop's references.
    b->onClick.AddListener([hub = out.hub, name = entry.name] { hub->Open(name); });
    out.screenButtons.push_back(b);
  }

  // One line on a wide screen, two on a narrow one.
  GameObject* hint = CreateUIObject("Controls", m, {0.5f, 0}, {0, 28}, {1100, 28});
  fit->AddPlace(hint->GetComponent<RectTransform>(), {0, 32}, {720, 54});
  Text* controls = Outlined(AddLabel(hint,
                                     "Hold <b>Space</b>, the <b>mouse button</b> or a <b>finger</b> to turn in - let go "
                                     "to drift out. <b>Esc</b> pauses a run",
                                     20, kWhite));
  controls->horizontalOverflow = HorizontalWrapMode::Wrap;
  return menu;
}

CountdownText* BuildCountdown(const char* name, Transform* ui) {
  GameObject* go = CreateUIObject(name, ui, {0.5f, 0.5f}, {0, 90}, {400, 180});
  auto* countdown = go->AddComponent<CountdownText>();
  countdown->label = AddLabel(go, "", 140, {1.0f, 0.9f, 0.3f, 1}, FontStyle::Bold);
  // Starts inactive, so CountdownText::shown() is empty until the first Show activates it.
  go->SetActive(false);
  return countdown;
}

// Returns the first match of the walk, or null when no object has the component. The walk isn't
// cut short; the test on found keeps later matches from replacing the first.
template <class T>
T* FindInScene(Scene& scene) {
  T* found = nullptr;
  scene.ForEachObject(
      [&](GameObject& go) {
        if (!found) found = go.GetComponent<T>();
      },
      true);
  return found;
}

}  // namespace

MenuObjects GameMenu::Build(Scene& scene, const GameTuning&) {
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
  out.fit = root->AddComponent<ScreenFit>();
  out.fit->canvas = canvas;
  Transform* ui = root->transform();

  auto* screens = root->AddComponent<RunScreens>();
  auto* controller = root->AddComponent<MenuController>();
  auto* hub = root->AddComponent<MenuHub>();
  // The run screens, the controller and the hub refer to one another, so all three are created
  // before any link is set.
  controller->screens = screens;
  screens->menu = controller;
  screens->hub = hub;
  hub->menu = controller;
  out.screens = screens;
  out.controller = controller;
  // Must be stored before BuildMainMenu runs: its screen buttons capture this pointer, and a null
  // one would stay in their listeners.
  out.hub = hub;

  // The screens, by index: main menu, gameplay, pause, run ended. The application going to the
  // background pauses only the gameplay screen.
  auto* runCanvas = root->AddComponent<GameplayCanvas>();
  GameObject* menu = BuildMainMenu(ui, controller, out);
  PanelTransitions::Fade(menu);
  // The band takes the gameplay canvas by reference, which is one reason that component is added
  // before the menu is built.
  controller->band = MenuBand::Build(menu->transform(), *out.fit, *runCanvas);
  GameObject* gameplay = RunScreensLayout::BuildGameplay(scene, ui, *screens, out);
  GameObject* pause = RunScreensLayout::BuildPause(ui, *screens, out);
  GameObject* ended = RunScreensLayout::BuildRunEnded(ui, *screens, out);
  // The order here defines the indices: 0 menu, 1 gameplay, 2 pause, 3 run ended. The two settings
  // below and the fallback values in Connect rely on it, so a screen inserted among these shifts
  // them all.
  runCanvas->menus = {{menu, "", kWhite}, {gameplay, "", kWhite}, {pause, "Paused", kGold}, {ended, "Race Over", kRed}};
  runCanvas->gameplayIndicies = {1};
  runCanvas->pausedCanvas = 2;
  screens->canvas = runCanvas;
  out.gameplayCanvas = runCanvas;
  // The main menu is left out, so it is the one panel of these four still active after the build.
  for (GameObject* go : {gameplay, pause, ended}) go->SetActive(false);

  // The hub: the main menu's stops, then every screen of the registry on the canvas after the run's screens,
  // each under its heading.
  hub->canvas = runCanvas;
  const int menuSlot = hub->AddScreen(screens->mainMenuScreen, std::string(ScreenRegistry::kMainMenu));
  hub->AddStop(menuSlot, out.raceButton);
  for (Button* b : out.modeButtons) hub->AddStop(menuSlot, b);
  for (Button* b : out.screenButtons) hub->AddStop(menuSlot, b);
  for (const ScreenEntry& entry : ScreenRegistry::Entries()) {
    // Read before the panel is appended, so it equals the slot the panel will take: 4 for the
    // first registry screen, then 5. The push_back below has to stay the only append per entry.
    const int index = static_cast<int>(runCanvas->menus.size());
    // The hub's slot is made before the panel because the entry's builder receives it, along with
    // the hub and the fit.
    HubScreenBuild build{scene, ui, *hub, *out.fit, hub->AddScreen(index, entry.name)};
    GameObject* panel = entry.build(build);
    runCanvas->menus.push_back({panel, entry.caption, kWhite});
    panel->SetActive(false);
  }
  hub->focusRing = MenuHub::BuildFocusRing(ui);

  // Two separate labels with different owners: Connect gives this one to the game flow, while the
  // unpause one goes straight to the gameplay canvas.
  out.countdown = BuildCountdown("Countdown", ui);
  out.unpauseCountdown = BuildCountdown("UnpauseCountdown", ui);
  runCanvas->UnpauseText = out.unpauseCountdown;

  // Applied last, once the main menu and every builder that was handed the fit have had their
  // chance to register places.
  out.fit->Apply();
  return out;
}

// Each manager is looked up on its own, and one that isn't in the scene is skipped, so the rest
// are still wired.
void GameMenu::Connect(Scene& scene, const MenuObjects& menu) {
  if (auto* flow = FindInScene<GameplayManager>(scene)) {
    flow->RunUI = menu.runUI;
    flow->RunCountdown = menu.countdown;
    flow->highScore = menu.highScore;
  }
  if (auto* score = FindInScene<ScoreManager>(scene)) {
    score->ScoreText = menu.scoreText;
    score->CoinText = menu.coinText;
    // Replaces the whole list, so a repeated call doesn't add the slots twice.
    score->BonusDisplays.assign(menu.bonusSlots.begin(), menu.bonusSlots.end());
  }
  if (auto* spawner = FindInScene<ObstacleSpawner>(scene)) spawner->OilSplat = menu.oilSplat;
  if (auto* health = FindInScene<PlayerHealth>(scene)) {
    health->HealthBar = menu.healthBar;
    health->HealthIcon = menu.healthIcon ? menu.healthIcon->transform() : nullptr;
    health->m_gameplayCanvas = menu.gameplayCanvas;
    // Without run screens, 3 is the run-ended panel's position in the list made by Build.
    health->RunEndedMenu = menu.screens ? menu.screens->runEndedScreen : 3;
    // The overlay's exit is the run screen's: the run-ended screen comes when it has played.
    health->transitionGroup = menu.runUI ? menu.runUI->GetComponent<UITransitionGroup>() : nullptr;
  }
  if (auto* resume = FindInScene<ResumeRunHelper>(scene)) {
    resume->resumeMenu = menu.resumeMenu;
    resume->resumeWithCoinsCost = menu.resumePrice;
    // The resume: one per run, the gameplay screen back, and the game flow's counted-down restart.
    GameplayCanvas* canvas = menu.gameplayCanvas;
    const int gameplay = menu.screens ? menu.screens->gameplayScreen : 1;
    // Cleared first, so the event holds exactly the three listeners added here, however often this
    // runs.
    resume->resumeEvent.RemoveAllListeners();
    resume->resumeEvent.AddListener([resume] { resume->SetCanResume(); });
    // canvas and gameplay are copied because the listener outlives the menu argument, which may be
    // a local of the caller.
    resume->resumeEvent.AddListener([canvas, gameplay] {
      if (canvas) canvas->ActivateCanvas(gameplay);
    });
    resume->resumeEvent.AddListener([] {
      // The instance is looked up when the event fires, not when the listener is added, so a game
      // flow that has gone by then is simply skipped.
      if (GM::instance) GM::instance->ResumeRun();
    });
  }
}

}  // namespace ovalon
