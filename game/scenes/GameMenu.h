#pragma once
// The in-window interface of the gameplay scene on one canvas, as the run's screens (GameplayCanvas): the
// main menu (the title, the "Race" button, the mode selector with the mode's high score, the cash and a line
// on the controls), the gameplay screen with the run's overlay (score, cash, lap, bonus messages, powerups,
// health, speed, time, the pause button) under the oil on the player's screen, the pause screen and the run-ended screen (the run's
// summary, the new-high-score badge, the paid resume offer, race again, back to the menu), and over them the
// start and unpause countdowns; the main menu is the hub of the menu screens (MenuHub, ScreenRegistry). The
// keyboard works too: the arrows or Tab move on the menus, Enter chooses, Escape goes back (and quits from
// the main menu).
#include <array>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "game/core/GameMode.h"

namespace ovalon {

class Button;
class CountdownText;
class GameObject;
class GameplayCanvas;
class Image;
class MenuHub;
class PowerupDisplay;
class RunScreens;
class Scene;
class ScrollingTicker;
class ScreenFit;
class Text;
struct GameTuning;

// The main menu's labels and buttons.
class MenuController : public Behaviour {
 public:
  RunScreens* screens = nullptr;
  Text* cashLabel = nullptr;
  // The selected mode's high score.
  Text* highScoreLabel = nullptr;
  // The save store's word to the player (a save that failed, a damaged file kept aside); empty when none.
  Text* noticeLabel = nullptr;
  Button* raceButton = nullptr;
  // The standings band (its tiles and title follow the mode and the high score).
  ScrollingTicker* band = nullptr;
  // Ovalon, Dustara, Mirrex.
  std::array<Image*, 3> modeFaces{};
  Color selectedMode{0.96f, 0.58f, 0.12f, 1};
  Color otherMode{0.2f, 0.22f, 0.28f, 0.85f};

  void Race();
  void SelectMode(GameMode mode);
  // The menu's keys: Enter races, 1-3 pick the mode, Escape quits. True when a key did something.
  bool HandleKeys();
  void Update() override;

 private:
  int m_shownCash = -1;
  int m_shownMode = -1;
  bool m_inMenu = false;
};

struct MenuObjects {
  static constexpr int kBonusSlots = 4;

  GameObject* canvas = nullptr;
  ScreenFit* fit = nullptr;
  GameplayCanvas* gameplayCanvas = nullptr;
  RunScreens* screens = nullptr;
  MenuController* controller = nullptr;
  // The menu screens' hub, and the main menu's button of each screen it leads to.
  MenuHub* hub = nullptr;
  std::vector<Button*> screenButtons;
  Button* raceButton = nullptr;
  std::array<Button*, 3> modeButtons{};
  // The run's overlay (the game flow shows it from "Go!" to the end of the run).
  GameObject* runUI = nullptr;
  CountdownText* countdown = nullptr;
  CountdownText* unpauseCountdown = nullptr;
  // The new-high-score badge of the run-ended screen.
  GameObject* highScore = nullptr;
  Image* healthBar = nullptr;
  GameObject* healthIcon = nullptr;
  Text* scoreText = nullptr;
  Text* coinText = nullptr;
  Text* lapText = nullptr;
  std::array<Text*, kBonusSlots> bonusSlots{};
  Image* oilSplat = nullptr;
  PowerupDisplay* powerups = nullptr;
  Button* pauseButton = nullptr;
  // The resume offer on the run-ended screen.
  GameObject* resumeMenu = nullptr;
  Button* resumeButton = nullptr;
  Text* resumePrice = nullptr;
};

namespace GameMenu {

MenuObjects Build(Scene& scene, const GameTuning& tuning);
// Hands the screens' widgets to the managers of the scene (score texts and message slots, the oil splat,
// the health display and the run screens, the resume offer, the run overlay, the countdown and the badge).
// Called once, after every manager of the gameplay scene exists.
void Connect(Scene& scene, const MenuObjects& menu);

}  // namespace GameMenu

}  // namespace ovalon
