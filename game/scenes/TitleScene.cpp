/*
 * Runs the start-up sequence of the title and builds its canvas in code. The routine begun in
 * Start passes the consent step, then loads the gameplay scene with activation held back and
 * refreshes the bar each frame until the load reaches its gate. Leave then plays the title panel
 * out, and LoadNextScene opens the gate, so the scenes change after the exit. Registering the
 * title also registers gameplay, since the routine loads that scene by name.
 */
#include "game/scenes/TitleScene.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/NumberFormat.h"
#include "game/menus/UITransitionGroup.h"
#include "game/scenes/GameplayScene.h"
#include "game/scenes/PanelTransitions.h"
#include "game/scenes/RunScreensWidgets.h"
#include "game/scenes/ScreenFit.h"

namespace ovalon {

using namespace RunScreensWidgets;

namespace {
// The wait loop and the bar share this limit, so the bar is full on the frame the loop ends.
constexpr float kLoadedProgress = 0.9f;
}

// Rescales the part before the gate to the whole bar: 0.45 gives 0.5, and a negative progress
// gives 0.
float TitleScreen::LoadingFill(float progress) {
  if (progress >= kLoadedProgress) return 1.0f;
  return std::max(0.0f, progress / kLoadedProgress);
}

void TitleScreen::Start() { m_run = StartRoutine(Run()); }

Routine TitleScreen::Run() {
  if (!keepLog) TitleScene::SwitchLogOff();
  co_await WaitForSecondsRealtime(1.0f);
  // The start-up consent step: for the player it completes at once, keeping the stored age.
  Prefs::SetInt(PRIVACY_AGE_KEY, Prefs::GetInt(PRIVACY_AGE_KEY, 0));
  // Sets the flag before the loop below first tests it, so the loop passes without waiting.
  Proceed();
  while (!canProceeed) co_await WaitForSecondsRealtime(0.25f);
  co_await WaitForSecondsRealtime(1.0f);
  loading = SceneManager::LoadSceneAsync(gameplayScene);
  // Without a load operation the routine ends here and the title stays up.
  if (!loading) co_return;
  // Set before the routine first yields; otherwise the scene could activate as soon as it is
  // loaded, cutting off the title's exit.
  loading->allowSceneActivation = false;
  while (true) {
    // Shown before the test, so the last pass draws the full bar before leaving the loop.
    ShowProgress();
    if (loading->progress() >= kLoadedProgress) break;
    co_await NextFrame();
  }
  co_await Leave();
  LoadNextScene();
}

void TitleScreen::ShowProgress() {
  if (loadingParent && !loadingParent->activeSelf()) loadingParent->SetActive(true);
  const float fill = LoadingFill(loading ? loading->progress() : 0.0f);
  if (loadingBar) loadingBar->fillAmount = fill;
  if (loadingPercent) loadingPercent->text = NumberFormat::P(fill, 0);
}

// The title panel leaves through its group (at once without one).
Routine TitleScreen::Leave() {
  UITransitionGroup* group = transitionGroup;
  if (!group) co_return;
  // Cleared before the transition starts, so a callback that fires at once is not overwritten.
  m_left = false;
  // The callback is held by the group and may run after this screen is gone, so it goes through a
  // reference it can test.
  ObjectRef<TitleScreen> self(this);
  group->TransitionOut([self] {
    if (TitleScreen* title = self.get()) title->m_left = true;
  });
  // The second condition ends the wait if the group stops without calling back; otherwise the
  // handover would hang.
  co_await WaitUntil([this, group] { return m_left || !group->isTransitioning(); });
}

void TitleScreen::LoadNextScene() {
  if (loading) loading->allowSceneActivation = true;
}

void TitleScene::SwitchLogOff() {
  // The message is a view with no guaranteed terminator, so it is printed with an explicit length.
  Log::SetSink([](LogLevel level, std::string_view message) {
    if (level == LogLevel::Info) return;
    std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "warning: ",
                 static_cast<int>(message.size()), message.data());
  });
}

namespace {

// Creation order is drawing order: the backdrop comes first, then the band, then the title panel
// over both. The loading panel is a child of the title panel, so it leaves with it.
void Build(Scene& scene) {
  GameObject* root = scene.CreateGameObject("Canvas");
  root->AddComponent<RectTransform>();
  Canvas* canvas = root->AddComponent<Canvas>();
  auto* fit = root->AddComponent<ScreenFit>();
  fit->canvas = canvas;
  Transform* ui = root->transform();

  GameObject* backdrop = Panel("Backdrop", ui);
  Plate(backdrop, {0.04f, 0.06f, 0.12f, 1});
  GameObject* band = CreateUIObject("Band", ui);
  auto* bandRect = band->GetComponent<RectTransform>();
  bandRect->SetAnchors({0, 0.5f}, {1, 0.5f});
  bandRect->SetAnchoredPosition({0, 40});
  bandRect->SetSizeDelta({0, 230});
  Plate(band, {0.96f, 0.58f, 0.12f, 0.16f});

  GameObject* title = Panel("TitlePanel", ui);
  Transform* t = title->transform();
  Outlined(AddLabel(CreateUIObject("Title", t, {0.5f, 0.5f}, {0, 70}, {740, 150}), "OVALON", 132, kWhite,
                    FontStyle::Bold),
           3);
  Outlined(AddLabel(CreateUIObject("Tagline", t, {0.5f, 0.5f}, {0, -30}, {740, 40}), "One-touch oval racing", 34, kGold));

  GameObject* loadingPanel = CreateUIObject("Loading", t, {0.5f, 0}, {0, 150}, {560, 90});
  AddLabel(CreateUIObject("Caption", loadingPanel->transform(), {0.5f, 1}, {0, -14}, {560, 28}), "Loading", 24,
           {0.85f, 0.87f, 0.92f, 1});
  GameObject* barBack = CreateUIObject("BarBack", loadingPanel->transform(), {0.5f, 0.5f}, {0, -4}, {560, 24});
  Plate(barBack, {0.12f, 0.13f, 0.18f, 1});
  GameObject* barFill = CreateUIObject("Bar", barBack->transform());
  // Stretched over its back, so a fill amount of 1 covers the whole bar.
  barFill->GetComponent<RectTransform>()->Stretch();
  Image* bar = Plate(barFill, kOrange);
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->fillAmount = 0;
  Text* percent = Outlined(AddLabel(CreateUIObject("Percent", loadingPanel->transform(), {0.5f, 0}, {0, 8}, {560, 30}),
                                    "0%", 24, kWhite, FontStyle::Bold));
  // Hidden until the first ShowProgress, which comes after the start-up waits.
  loadingPanel->SetActive(false);

  auto* screen = root->AddComponent<TitleScreen>();
  screen->gameplayScene = std::string(GameplayScene::kName);
  screen->loadingParent = loadingPanel;
  screen->loadingBar = bar;
  screen->loadingPercent = percent;
  screen->titlePanel = title;
  screen->transitionGroup = PanelTransitions::Fade(title);
  fit->Apply();
}

}  // namespace

void TitleScene::Register() {
  GameplayScene::Register();
  if (!SceneManager::IsRegistered(kName)) SceneManager::RegisterScene(std::string(kName), Build);
}

void TitleScene::Load() {
  Register();
  SceneManager::LoadScene(kName);
}

}  // namespace ovalon
