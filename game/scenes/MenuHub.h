#pragma once
// The main menu as the hub of the menu screens: it opens the screens of the registry (ScreenRegistry) and
// brings the player back, and it drives every menu screen from the keyboard. Each screen lists its keyboard
// stops in order; the arrows or Tab move between them (Shift+Tab back), Enter chooses, Esc goes back (from the
// main menu it leaves the game). A stop may take the arrows along its own axis instead (a slider takes Left
// and Right, a scrolling list Up and Down). A ring marks the current stop; a click moves it there.
//
// Showing and hiding a screen happens in one place, Show: the screen shown leaves through its transition
// group, then the canvas shows the next one, which enters through its own. While a screen leaves, the keys
// wait; a screen switched off half way by someone else (a run started) leaves nothing pending.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace ovalon {

class Button;
class GameObject;
class GameplayCanvas;
class MenuController;
class Selectable;
class Transform;
class UITransitionGroup;

class MenuHub : public Behaviour {
 public:
  enum class Axis { None, Horizontal, Vertical };
  struct Stop {
    Selectable* target = nullptr;
    // Called with -1 or +1 for the arrows of `axis` (none: the arrows move between stops).
    std::function<void(int step)> adjust;
    Axis axis = Axis::None;
  };
  struct HubScreen {
    int canvasIndex = -1;
    std::string name;
    std::vector<Stop> stops;
    int focused = 0;
  };

  // The screen the hub opens once the scene has started (`ovalon --screen`); empty: the main menu.
  static inline std::string startScreen;

  GameplayCanvas* canvas = nullptr;
  MenuController* menu = nullptr;
  // The ring round the current stop.
  GameObject* focusRing = nullptr;

  // A screen of the hub, shown at `canvasIndex` of the canvas; returns its slot (the main menu is slot 0).
  int AddScreen(int canvasIndex, std::string name);
  void AddStop(int slot, Selectable* target, std::function<void(int)> adjust = {}, Axis axis = Axis::None);
  // Shows a screen of the hub by name (the main menu too); false for a name the hub does not know.
  bool Open(std::string_view name);
  // Back to the main menu.
  void Back();
  // The screen shown at this canvas index is one of the hub's.
  bool IsHubScreen(int canvasIndex) const;
  const HubScreen* shown() const;
  const std::vector<HubScreen>& screens() const { return m_screens; }
  // The current stop of the shown screen (null when none is shown).
  Selectable* focused() const;
  // Moves the current stop (wrapping round).
  void MoveFocus(int step);
  // The hub's keys on the screen shown: true when a key did something.
  bool HandleKeys();

  void Update() override;

  // A screen is leaving (the next one shows when it is gone).
  bool switching() const { return m_leaving; }

  // The frame every screen of the hub shares: a shade over the scene, the heading, the body (returned, a
  // column of kBodyWidth units between the heading and the Back button) and the Back button (registered as
  // the screen's last stop by the caller).
  static constexpr float kBodyWidth = 720.0f;
  struct Frame {
    GameObject* panel = nullptr;
    Transform* body = nullptr;
    Button* back = nullptr;
  };
  static Frame BuildFrame(Transform* ui, MenuHub& hub, const char* name, const char* heading);
  // The ring that marks the current stop.
  static GameObject* BuildFocusRing(Transform* ui);

 private:
  void Show(int slot);
  void FinishShow();
  HubScreen* ShownScreen();
  void FollowSelection();
  void PlaceRing();

  std::vector<HubScreen> m_screens;
  bool m_started = false;
  ObjectRef<Selectable> m_ringOn;
  ObjectRef<GameObject> m_lastSelected;
  bool m_leaving = false;
  int m_pending = -1;
  ObjectRef<UITransitionGroup> m_leavingGroup;
};

}  // namespace ovalon
