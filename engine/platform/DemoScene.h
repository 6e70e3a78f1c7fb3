#pragma once
// The scene the window shows until the game's own scenes take over: a lit ground with coloured boxes, a
// sphere and a cylinder turning, a fountain of sparks, the title "Ovalon" with a line of text and a button
// that counts its clicks (with a short sound when audio is there). Escape asks to quit.
//
// Its layout is fixed so the window test can check the picture: sky in the upper part, ground in the lower
// part, the red box right of the centre and the blue box left of it.
#include <string_view>

namespace ovalon {

class Button;

class DemoScene {
 public:
  static constexpr std::string_view kName = "Showcase";
  // Registers the scene with the scene manager (once; later calls do nothing).
  static void Register();
  // Registers and loads it.
  static void Load();
  // Clicks on the button since the scene was loaded.
  static int clicks();
  // The click counter's text now ("Clicks: 3").
  static std::string_view labelText();
  // The button (null when the scene is not loaded).
  static Button* button();
};

}  // namespace ovalon
