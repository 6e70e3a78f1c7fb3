#pragma once
// The size of the game's screen (the window's drawable area, or the headless run's virtual screen) in
// pixels. The window sets it when it opens and on every resize; cameras without a target texture and the
// UI's canvases read it.
namespace ovalon {

class Screen {
 public:
  static int width();
  static int height();
  // Sizes below 1 become 1.
  static void SetSize(int width, int height);
  static float dpi();
  static void SetDpi(float dpi);
};

}  // namespace ovalon
