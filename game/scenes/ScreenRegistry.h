#pragma once
// The screens the main menu leads to, in one list: each entry names its screen, gives the caption of its
// button on the menu and builds the screen's panel on the canvas. The menu makes one button per entry, in
// this order, so a new screen is one entry here and nothing in the menu's layout.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ovalon {

class GameObject;
class MenuHub;
class Scene;
class ScreenFit;
class Transform;

// What a screen's builder is handed: the canvas to build on, the hub to register its keyboard stops with
// (under `slot`) and the fit for the widgets that move on a narrow canvas.
struct HubScreenBuild {
  Scene& scene;
  Transform* ui;
  MenuHub& hub;
  ScreenFit& fit;
  int slot;
};

struct ScreenEntry {
  std::string name;     // the panel's object name, and what `ovalon --screen` takes
  std::string caption;  // its button on the main menu, and its heading
  std::function<GameObject*(HubScreenBuild&)> build;
};

class ScreenRegistry {
 public:
  // The screens reached from the main menu, in the menu's order.
  static const std::vector<ScreenEntry>& Entries();
  static const ScreenEntry* Find(std::string_view name);
  // Every screen the game can open at start, as `ovalon --list-screens` names them: the title, the main
  // menu, then the entries.
  static std::vector<std::string> Names();
  static constexpr std::string_view kTitle = "Title";
  static constexpr std::string_view kMainMenu = "MainMenu";
};

}  // namespace ovalon
