#pragma once
// The in-window interface of the gameplay scene on one canvas: the main menu (the title, the "Race" button
// that starts a run, the mode selector, the cash and a line on the controls), the in-run overlay (the
// health bar with its icon, the speed and the run time), the countdown label and the wreck notice. The
// keyboard works too: Enter races from the menu, Escape leaves a run for the menu (and quits from the menu).
#include <array>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"

namespace ovalon {

class Button;
class CountdownText;
class GameObject;
class GameplayManager;
class Image;
class Scene;
class Text;
class WreckReturn;
struct GameTuning;

// Shows the panel that belongs to the game's state and keeps the menu's labels up to date.
class MenuController : public Behaviour {
 public:
  GameObject* mainMenu = nullptr;
  GameObject* wreckNotice = nullptr;
  // The run's overlay, put away outside runs (the game flow shows it at "Go!").
  GameObject* runUI = nullptr;
  Text* cashLabel = nullptr;
  Button* raceButton = nullptr;
  // Ovalon, Dustara, Mirrex.
  std::array<Image*, 3> modeFaces{};
  Color selectedMode{0.96f, 0.58f, 0.12f, 1};
  Color otherMode{0.2f, 0.22f, 0.28f, 0.85f};

  void Race();
  void SelectMode(int mode);
  void Update() override;

 private:
  int m_shownCash = -1;
};

// The overlay of a run: health, speed, time. Text changes only when the shown number changes.
class RunHud : public Behaviour {
 public:
  Image* healthFill = nullptr;
  Text* speedLabel = nullptr;
  Text* timeLabel = nullptr;

  void Update() override;

 private:
  int m_speed = -1;
  int m_seconds = -1;
  char m_buffer[32] = {};
};

struct MenuObjects {
  GameObject* canvas = nullptr;
  MenuController* controller = nullptr;
  Button* raceButton = nullptr;
  std::array<Button*, 3> modeButtons{};
  GameObject* runUI = nullptr;
  CountdownText* countdown = nullptr;
  GameObject* highScore = nullptr;
  GameObject* healthIcon = nullptr;
  WreckReturn* wreckReturn = nullptr;
};

namespace GameMenu {

MenuObjects Build(Scene& scene, const GameTuning& tuning);
// Hands the screens' widgets to the managers of the scene (score texts and message slots, the oil splat,
// the health display, the resume offer, the run overlay and the countdown). Called once, after every
// manager of the gameplay scene exists.
void Connect(Scene& scene, const MenuObjects& menu);

}  // namespace GameMenu

}  // namespace ovalon
