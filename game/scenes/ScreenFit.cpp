/*
 * Gives a canvas one scale and moves its registered widgets between their wide and narrow places.
 * Apply runs from Update and compares the screen size with the last one it handled.
 */
#include "game/scenes/ScreenFit.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace ovalon {

// At 1280 x 720 the ratios are 1.68 and 1, so the scale is 1; the floor keeps Apply from dividing
// by zero.
float ScreenFit::ScaleFor(float w, float h) { return std::max(1e-3f, std::min(w / kMinWidth, h / kMinHeight)); }

void ScreenFit::AddPlace(RectTransform* rect, Vector2 narrowPosition, Vector2 narrowSize) {
  if (!rect) return;
  m_places.push_back({rect, rect->anchoredPosition(), rect->sizeDelta(), narrowPosition, narrowSize});
  // Forgets the last size, so the next Apply places this widget too.
  m_screen = {-1, -1};
}

void ScreenFit::Apply() {
  if (!canvas) return;
  const Vector2 screen = Canvas::screenSize();
  if (screen == m_screen) return;
  m_screen = screen;
  const float scale = ScaleFor(screen.x, screen.y);
  canvas->uiScaleMode = Canvas::ScaleMode::ConstantPixelSize;
  canvas->scaleFactor = scale;
  m_narrow = screen.x / scale < kWideWidth;
  for (const Place& p : m_places) {
    p.rect->SetAnchoredPosition(m_narrow ? p.narrowPosition : p.widePosition);
    p.rect->SetSizeDelta(m_narrow ? p.narrowSize : p.wideSize);
  }
}

}  // namespace ovalon
