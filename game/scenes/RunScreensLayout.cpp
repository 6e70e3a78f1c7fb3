#include "game/scenes/RunScreensLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/scenes/DisplayScore.h"
#include "game/scenes/GameMenu.h"
#include "game/scenes/PanelMotion.h"
#include "game/scenes/RunScreens.h"
#include "game/scenes/SceneArt.h"
#include "game/scenes/RunScreensWidgets.h"
#include "game/scenes/ScreenFit.h"
#include "game/spawning/PowerupDisplay.h"

namespace ovalon::RunScreensLayout {

using namespace RunScreensWidgets;

namespace {

// The dark veil over the run behind a screen; it fades in and out with the screen.
void Backdrop(GameObject* screen, UITransitionGroup* motion, float alpha) {
  GameObject* go = Panel("Backdrop", screen->transform());
  PanelMotion::FadeColor(motion, Plate(go, {0.03f, 0.04f, 0.07f, alpha}));
}

using PanelMotion::Fade;
using PanelMotion::Slide;
constexpr SlideDirection kLeft = SlideDirection::Left, kRight = SlideDirection::Right, kTop = SlideDirection::Top,
                         kBottom = SlideDirection::Bottom;

}  // namespace

SpritePtr OilSplatSprite() {
  // A small picture stretched over the screen, painted only when someone watches the frames (a headless
  // run never shows it and keeps it blank).
  constexpr int kW = 256, kH = 144;
  return Sprite::Create(Engine::watched() ? SceneArt::OilSplat(kW, kH) : std::make_shared<Texture2D>(kW, kH));
}

GameObject* BuildGameplay(Scene& scene, Transform* ui, RunScreens& screens, MenuObjects& out) {
  GameObject* screen = Panel("Gameplay", ui);

  // Oil on the player's screen, under the overlay; the spawner shows it while the car is oily.
  GameObject* oil = Panel("OilSplat", screen->transform());
  Image* splat = Plate(oil, Color::white());
  splat->sprite = OilSplatSprite();
  splat->SetEnabled(false);
  out.oilSplat = splat;

  // The overlay comes in at "Go!" (each time it is shown) and leaves when the run is wrecked or paused: the
  // health and the lap to the left, the cash and the pause button to the right, the speed and the powerups
  // down, the score and the time fade.
  GameObject* run = Panel("RunUI", screen->transform());
  Transform* r = run->transform();
  UITransitionGroup* motion = PanelMotion::Group(run);
  screens.overlay = motion;

  GameObject* bar = CreateUIObject("HealthBar", r, {0, 1}, {210, -40}, {300, 24});
  EdgedPlate(bar, kShade);
  Slide(motion, bar, kLeft);
  Image* fill = Plate(CreateUIObject("Fill", bar->transform(), {0.5f, 0.5f}, {0, 0}, {292, 16}), {0.3f, 0.8f, 0.4f, 1});
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  fill->fillOrigin = Image::OriginLeft;
  out.healthBar = fill;
  GameObject* icon = CreateUIObject("HealthIcon", r, {0, 1}, {38, -40}, {34, 34});
  Plate(icon, {0.95f, 0.25f, 0.2f, 1});
  AddLabel(CreateUIObject("Cross", icon->transform(), {0.5f, 0.5f}, {0, 1}, {34, 34}), "+", 32, kWhite,
           FontStyle::Bold);
  Slide(motion, icon, kLeft);
  out.healthIcon = icon;

  // The score and the time centred at the top; on a narrow screen under the health bar and the cash.
  ScreenFit* fit = out.fit;
  GameObject* scoreBox = CreateUIObject("Score", r, {0.5f, 1}, {0, -42}, {420, 60});
  fit->AddPlace(scoreBox->GetComponent<RectTransform>(), {0, -116}, {420, 60});
  out.scoreText = Outlined(AddLabel(scoreBox, "0", 50, kWhite, FontStyle::Bold), 2.5f);
  Fade(motion, scoreBox);
  out.scoreText->text.reserve(32);
  auto* hud = run->AddComponent<RunHud>();
  GameObject* timeBox = CreateUIObject("Time", r, {0.5f, 1}, {0, -88}, {200, 30});
  fit->AddPlace(timeBox->GetComponent<RectTransform>(), {0, -162}, {200, 30});
  hud->timeLabel = Outlined(AddLabel(timeBox, "", 24, kWhite));
  Fade(motion, timeBox);
  GameObject* speed = CreateUIObject("Speed", r, {1, 0}, {-130, 50}, {240, 56});
  hud->speedLabel = Outlined(AddLabel(speed, "", 40, kWhite, FontStyle::Bold, TextAnchor::MiddleRight), 2.5f);
  Slide(motion, speed, kBottom);
  hud->timeLabel->text.reserve(32);
  hud->speedLabel->text.reserve(32);
  // The lap under way, under the health bar, all through the run.
  // (In the bonus messages' size and style, whose digits the glyph cache holds early in a run.)
  GameObject* lap = CreateUIObject("Lap", r, {0, 1}, {90, -86}, {140, 36});
  hud->lapLabel = Outlined(AddLabel(lap, "", 30, kWhite, FontStyle::Bold, TextAnchor::MiddleLeft));
  Slide(motion, lap, kLeft);
  hud->lapLabel->text.reserve(32);
  out.lapText = hud->lapLabel;

  // The bonus messages, one under the other below the score.
  for (int i = 0; i < MenuObjects::kBonusSlots; ++i) {
    const float y = -38.0f * i;
    GameObject* slot = CreateUIObject("Bonus", r, {0.5f, 1}, {0, -132.0f + y}, {640, 36});
    fit->AddPlace(slot->GetComponent<RectTransform>(), {0, -204.0f + y}, {640, 36});
    Text* t = Outlined(AddLabel(slot, "", 30, kGold, FontStyle::Bold));
    t->text.reserve(64);
    out.bonusSlots[static_cast<size_t>(i)] = t;
  }

  // The run's cash so far, with its caption.
  GameObject* cashPlate = CreateUIObject("CashPlate", r, {1, 1}, {-190, -44}, {200, 60});
  EdgedPlate(cashPlate, kShade);
  Slide(motion, cashPlate, kRight);
  AddLabel(CreateUIObject("Caption", cashPlate->transform(), {0.5f, 1}, {0, -11}, {190, 18}), "RUN CASH", 14, kGold,
           FontStyle::Bold);
  // (The bonus messages' size and style: the glyph cache holds their digits early in a run.)
  AddLabel(CreateUIObject("Dollar", cashPlate->transform(), {0, 0.5f}, {22, -8}, {30, 40}), "$", 30, kGold,
           FontStyle::Bold);
  out.coinText = AddLabel(CreateUIObject("Cash", cashPlate->transform(), {0.5f, 0.5f}, {18, -8}, {150, 40}), "0", 30,
                          kWhite, FontStyle::Bold, TextAnchor::MiddleLeft);
  out.coinText->text.reserve(32);

  Button* pause = CaptionedButton("Pause", r, {1, 1}, {-50, -40}, {56, 56}, "II", 30, kSlate, kWhite);
  pause->onClick.AddListener([s = &screens] { s->PauseRun(); });
  Slide(motion, pause->gameObject(), kRight);
  out.pauseButton = pause;

  GameObject* slots = CreateUIObject("Powerups", r, {0, 0}, {240, 70}, {440, 100});
  out.powerups = PowerupDisplay::BuildWidgets(scene, *slots->transform());
  Slide(motion, slots, kBottom);

  run->SetActive(false);
  out.runUI = run;
  return screen;
}

GameObject* BuildPause(Transform* ui, RunScreens& screens, MenuObjects& out) {
  // The veil fades over the standing run, the title drops in, the buttons rise (all while the game's clock
  // stands still).
  GameObject* screen = Panel("Pause", ui);
  UITransitionGroup* motion = PanelMotion::Group(screen);
  screens.pausePanel = motion;
  Backdrop(screen, motion, 0.6f);
  Transform* p = screen->transform();
  GameObject* title = CreateUIObject("Title", p, {0.5f, 0.5f}, {0, 150}, {700, 110});
  AddLabel(title, "Paused", 96, kWhite, FontStyle::Bold);
  Slide(motion, title, kTop);
  Button* resume = CaptionedButton("Resume", p, {0.5f, 0.5f}, {0, 20}, {340, 84}, "Resume", 42, kOrange, kInk);
  resume->onClick.AddListener([s = &screens] { s->ResumeRun(); });
  Slide(motion, resume->gameObject(), kBottom);
  Button* menu = CaptionedButton("Menu", p, {0.5f, 0.5f}, {0, -84}, {340, 66}, "Main menu", 32, kSlate, kWhite);
  menu->onClick.AddListener([s = &screens] { s->ReturnToMenu(); });
  Slide(motion, menu->gameObject(), kBottom);
  GameObject* keys = CreateUIObject("Keys", p, {0.5f, 0.5f}, {0, -170}, {900, 30});
  Fade(motion, keys);
  out.fit->AddPlace(keys->GetComponent<RectTransform>(), {0, -180}, {700, 54});
  AddLabel(keys, "<b>Enter</b> resume after a countdown    <b>Esc</b> main menu (the run ends and pays out)", 20,
           kWhite)
      ->horizontalOverflow = HorizontalWrapMode::Wrap;
  return screen;
}

GameObject* BuildRunEnded(Transform* ui, RunScreens& screens, MenuObjects& out) {
  // It comes once the overlay has left: the veil and the title fade in, the cause drops, the summary and the
  // offer come from the left, the laps and the badge from the right, the way on rises.
  GameObject* screen = Panel("RunEnded", ui);
  UITransitionGroup* motion = PanelMotion::Group(screen);
  screens.runEndedPanel = motion;
  Backdrop(screen, motion, 0.5f);
  Transform* e = screen->transform();
  GameObject* title = CreateUIObject("Title", e, {0.5f, 0.5f}, {0, 268}, {700, 90});
  out.fit->AddPlace(title->GetComponent<RectTransform>(), {0, 268}, {440, 90});
  AddLabel(title, "Wrecked!", 78, kRed, FontStyle::Bold);
  Fade(motion, title);
  GameObject* cause = CreateUIObject("Cause", e, {0.5f, 0.5f}, {0, 212}, {700, 32});
  screens.wreckCause = AddLabel(cause, "", 26, kGold);
  Slide(motion, cause, kTop);

  // The run's summary: the score, then the coins, the sponsor's earnings and their sum.
  GameObject* summary = CreateUIObject("Summary", e, {0.5f, 0.5f}, {0, 96}, {560, 180});
  EdgedPlate(summary, kShade);
  Slide(motion, summary, kLeft);
  AddLabel(CreateUIObject("Names", summary->transform(), {0.5f, 0.5f}, {-120, 0}, {260, 170}),
           "Score\n\nCoins\nSponsor\nTotal paid", 28, kWhite, FontStyle::Bold, TextAnchor::MiddleRight);
  GameObject* values = CreateUIObject("Values", summary->transform(), {0.5f, 0.5f}, {150, 0}, {240, 170});
  auto* display = values->AddComponent<DisplayScore>();
  display->showCoins = true;
  screens.summary = AddLabel(values, "", 28, kWhite, FontStyle::Normal, TextAnchor::MiddleLeft);
  screens.summary->text.reserve(128);
  display->scoreDisplay = screens.summary;
  GameObject* laps = CreateUIObject("Laps", e, {0.5f, 0.5f}, {0, -14}, {560, 32});
  screens.laps = AddLabel(laps, "", 26, kWhite);
  Slide(motion, laps, kRight);
  screens.laps->text.reserve(32);

  GameObject* badge = CreateUIObject("HighScore", e, {0.5f, 0.5f}, {0, -62}, {360, 44});
  Plate(badge, kOrange);
  Slide(motion, badge, kRight);
  AddLabel(CreateUIObject("Caption", badge->transform(), {0.5f, 0.5f}, {0, 0}, {360, 44}), "New high score!", 28, kInk,
           FontStyle::Bold);
  badge->SetActive(false);
  out.highScore = badge;

  // The paid resume, shown while the run may still be resumed.
  GameObject* offer = CreateUIObject("ResumeOffer", e, {0.5f, 0.5f}, {0, -146}, {520, 110});
  Slide(motion, offer, kLeft);
  GameObject* cont = CreateUIObject("Continue", offer->transform(), {0.5f, 1}, {0, -34}, {440, 66});
  Button* button = MakeButton(cont, {0.3f, 0.72f, 0.42f, 1});
  // Without the cash to pay, the button stays solid (only duller), so its caption still reads over the scene.
  button->colors.disabledColor = {0.62f, 0.62f, 0.62f, 0.95f};
  AddLabel(CreateUIObject("Caption", cont->transform(), {0.5f, 0.5f}, {-95, 0}, {210, 60}), "Continue", 34, kInk,
           FontStyle::Bold);
  AddLabel(CreateUIObject("Dollar", cont->transform(), {0.5f, 0.5f}, {32, 0}, {20, 60}), "$", 30, kInk,
           FontStyle::Bold);
  Text* price = AddLabel(CreateUIObject("Price", cont->transform(), {0.5f, 0.5f}, {124, 0}, {170, 60}), "", 30, kInk,
                         FontStyle::Bold, TextAnchor::MiddleLeft);
  button->onClick.AddListener([s = &screens] { s->Continue(); });
  screens.continueButton = button;
  screens.continueNote =
      AddLabel(CreateUIObject("Note", offer->transform(), {0.5f, 0}, {0, 12}, {520, 26}), "", 20, kWhite);
  out.resumeMenu = offer;
  out.resumeButton = button;
  out.resumePrice = price;

  Button* again =
      CaptionedButton("RaceAgain", e, {0.5f, 0.5f}, {-150, -268}, {260, 70}, "Race again", 34, kOrange, kInk);
  again->onClick.AddListener([s = &screens] { s->Race(); });
  Slide(motion, again->gameObject(), kBottom);
  Button* menu = CaptionedButton("Menu", e, {0.5f, 0.5f}, {150, -268}, {260, 70}, "Main menu", 32, kSlate, kWhite);
  menu->onClick.AddListener([s = &screens] { s->ReturnToMenu(); });
  Slide(motion, menu->gameObject(), kBottom);
  GameObject* keys = CreateUIObject("Keys", e, {0.5f, 0.5f}, {0, -326}, {900, 26});
  Fade(motion, keys);
  out.fit->AddPlace(keys->GetComponent<RectTransform>(), {0, -326}, {700, 26});
  AddLabel(keys, "<b>Enter</b> race again    <b>C</b> continue    <b>Esc</b> main menu", 20, kWhite)->horizontalOverflow =
      HorizontalWrapMode::Wrap;

  GameObject* cashPlate = CreateUIObject("CashPlate", e, {1, 1}, {-130, -40}, {220, 52});
  out.fit->AddPlace(cashPlate->GetComponent<RectTransform>(), {-110, -36}, {200, 52});
  EdgedPlate(cashPlate, kShade);
  Fade(motion, cashPlate);
  screens.cash = AddLabel(CreateUIObject("Cash", cashPlate->transform(), {0.5f, 0.5f}, {0, 0}, {210, 48}), "", 28,
                          kWhite, FontStyle::Bold);
  screens.cash->text.reserve(32);
  return screen;
}

}  // namespace ovalon::RunScreensLayout
