#pragma once
// The screens of a run on one canvas (the main menu, the in-run overlay, the pause screen, the run-ended
// screen, ...): exactly one is shown at a time. The canvas also pauses the game, when the player asks or by
// itself when the application goes to the background during a run, and leaves the pause through a short
// "3", "2", "1", "Go!" countdown in real time.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "game/core/ScreenSwitch.h"

namespace ovalon {

class CountdownLabel;
class GameObject;

// One screen: its object and the title the ticker shows with it (empty: the game mode's title).
struct GameplayMenu {
  GameObject* gameObject = nullptr;
  std::string title;
  Color titleColor = Color::white();
};

// The title line of the standings ticker, as the screens set it.
class TickerTitle {
 public:
  virtual ~TickerTitle() = default;
  virtual void SetTitle(std::string_view text, Color color) = 0;
  virtual void SetTitleByGameMode(Color color) = 0;
};

class GameplayCanvas : public Behaviour, public ScreenSwitch {
 public:
  static constexpr int kNoScreen = -1;

  std::vector<GameplayMenu> menus;
  // Shows the unpause countdown (optional).
  CountdownLabel* UnpauseText = nullptr;
  // The screens during which the application going to the background pauses the game.
  std::vector<int> gameplayIndicies;
  bool isPaused = false;
  // Automatic pausing is allowed.
  bool canPause = true;
  std::unordered_map<std::string, int> NameToIndex;
  int currentCanvas = kNoScreen;
  // The pause screen's index.
  int pausedCanvas = kNoScreen;
  // The ticker whose title follows the screens (optional; it lives elsewhere in the scene).
  TickerTitle* ticker = nullptr;

  // Indexes the screens by name and shows screen 0 only.
  void Start() override;
  // Shows exactly one screen, sets its ticker title and stops a running unpause countdown. Out-of-range
  // indexes change nothing.
  void ActivateCanvas(int index) override;
  void ActivateCanvasByName(std::string_view name);
  void SetTickerTitle(int index);
  void SetTickerTitle(std::string_view name);
  // The screen's index by name, or kNoScreen.
  int IndexOf(std::string_view name) const;

  // Pauses at once: every sound held, time stands still, a running unpause countdown stopped.
  void Pause();
  // When paused: a real-time countdown, then UnpauseInstantly.
  void Unpause();
  void UnpauseInstantly();
  // The unpause countdown is under way.
  bool isCountingDown() const;

  void OnApplicationPause(bool paused) override;

 private:
  void IndexScreens();
  void StopCountdown();
  Routine UnpauseCountdown();

  RoutineHandle m_unpause;
};

}  // namespace ovalon
