/*
 * Works out how many pixels one canvas unit covers and fits the canvas's own rectangle to the
 * screen with it. ApplyScreen() gives the rectangle the size screen / scale and the transform the
 * same scale, so together they span the screen exactly. Enabling and disabling register the canvas
 * with the UI system and keep the rectangle's root canvas pointer in step.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace ovalon {

void Canvas::SetScreenSize(int width, int height) { Screen::SetSize(width, height); }

Vector2 Canvas::screenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

float Canvas::currentScaleFactor() const { return ScaleFor(screenSize()); }

float Canvas::ScaleFor(Vector2 screen) const {
  ScaleKey key{screen, uiScaleMode, scaleFactor, referenceResolution, matchWidthOrHeight};
  // The inputs are public fields that can change without a setter, so the cached scale is reused
  // only while all of them compare equal.
  if (m_scaleValid && key == m_scaleKey) return m_scale;
  if (uiScaleMode == ScaleMode::ConstantPixelSize) {
    // The floor keeps a zero or negative factor from breaking the divisions by the scale.
    m_scale = std::max(scaleFactor, 1e-4f);
  } else {
    float rw = std::max(referenceResolution.x, 1.0f), rh = std::max(referenceResolution.y, 1.0f);
    // Blending logarithms makes doubling and halving cancel out. For an 800 x 600 reference, a
    // 1600 x 600 screen and match 0.5, the logs are 1 and 0, the blend is 0.5 and the scale about
    // 1.41.
    float lw = std::log2(key.screen.x / rw), lh = std::log2(key.screen.y / rh);
    m_scale = std::exp2(Mathf::Lerp(lw, lh, matchWidthOrHeight));
  }
  m_scaleKey = key;
  m_scaleValid = true;
  return m_scale;
}

Vector2 Canvas::canvasSize() const { return screenSize() / currentScaleFactor(); }

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform()->parent(); t; t = t->parent()) {
    RectTransform* r = RectTransform::Of(t->gameObject());
    if (r && r->canvasHere()) return false;
  }
  return true;
}

RectTransform* Canvas::rectTransform() const { return RectTransform::Of(gameObject()); }

void Canvas::ApplyScreen() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const Vector2 screen = screenSize();
  const float s = ScaleFor(screen);
  const Vector2 size = screen / s;  // canvasSize()
  rt->m_anchorMin = rt->m_anchorMax = Vector2{};
  rt->m_anchoredPosition = Vector2{};
  rt->m_layoutVersion = 0;  // the settings were written here, not through the setters
  // Cached rectangles are dropped only on a real size change, since this runs on every UI update.
  if (!(rt->m_sizeDelta == size)) RectTransform::InvalidateRects();
  rt->m_sizeDelta = size;
  Transform* t = transform();
  Vector2 pivot = rt->pivot();
  // The position is that of the pivot in pixels: a centred pivot on an 800 x 600 screen gives
  // (400, 300) at any scale.
  Vector3 position{size.x * pivot.x * s, size.y * pivot.y * s, 0.0f};
  Vector3 scale{s, s, 1.0f};
  if (!(t->localPosition() == position)) t->SetLocalPosition(position);
  if (!(t->localScale() == scale)) t->SetLocalScale(scale);
}

void Canvas::UpdateCanvas() { UISystem::instance().UpdateCanvas(*this, 0.0f, 0.0f); }

void Canvas::OnEnableInternal() {
  RectTransform::InvalidateRects();
  if (RectTransform* rt = rectTransform()) rt->m_rootCanvas = this;
  UISystem::instance().Add(this);
}

void Canvas::OnDisableInternal() {
  RectTransform::InvalidateRects();
  // Cleared only if it still names this canvas, so a pointer since set to another one survives.
  if (RectTransform* rt = rectTransform(); rt && rt->m_rootCanvas == this) rt->m_rootCanvas = nullptr;
  UISystem::instance().Remove(this);
}

}  // namespace ovalon
