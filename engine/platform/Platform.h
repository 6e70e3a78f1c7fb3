#pragma once
// What the backends share: the run options, the game's request to quit, and where screenshots go.
#include <string>

namespace ovalon {

struct PlatformOptions {
  int width = 1280;  // window (or virtual screen) size in pixels
  int height = 720;
  // Run length in seconds of game time; 0 runs until the window closes (headless runs need a length).
  double seconds = 0.0;
  // Headless frame step.
  double dt = 1.0 / 60.0;
  // Captures the frame at `seconds` to this PNG, then quits.
  std::string screenshotPath;
  bool vsync = true;
  bool fullscreen = false;
  bool audio = true;
  std::string title = "Ovalon";
};

class Platform {
 public:
  // True when a window can be opened (an X11 or Wayland display is named in the environment).
  static bool DisplayAvailable();
  // The game asks to leave (a quit button, Escape on the title screen); the backend ends the run after
  // the current frame and sends the quit event.
  static void RequestQuit();
  static bool quitRequested();
  static void ClearQuitRequest();
  // A new file name for a screenshot: <data folder>/screenshots/ovalon-YYYYMMDD-HHMMSS.png (with -2, -3,
  // ... when taken in the same second).
  static std::string NewScreenshotPath();
};

}  // namespace ovalon
