/*
 * Keeps the screen size and dpi in one function-local static, so the defaults of 1280 by 720 at 96
 * dpi can be read before anything sets them.
 */
#include "engine/render/Screen.h"

namespace ovalon {

namespace {
struct ScreenState {
  int width = 1280;
  int height = 720;
  float dpi = 96.0f;
};
ScreenState& S() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
void Screen::SetSize(int width, int height) {
  S().width = width < 1 ? 1 : width;
  S().height = height < 1 ? 1 : height;
}
float Screen::dpi() { return S().dpi; }
void Screen::SetDpi(float dpi) { S().dpi = dpi > 0 ? dpi : 96.0f; }

}  // namespace ovalon
