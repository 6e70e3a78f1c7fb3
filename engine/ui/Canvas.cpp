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

float Canvas::currentScaleFactor() const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-4f);
  Vector2 s = screenSize();
  float rw = std::max(referenceResolution.x, 1.0f), rh = std::max(referenceResolution.y, 1.0f);
  float lw = std::log2(s.x / rw), lh = std::log2(s.y / rh);
  return std::exp2(Mathf::Lerp(lw, lh, matchWidthOrHeight));
}

Vector2 Canvas::canvasSize() const { return screenSize() / currentScaleFactor(); }

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
  return true;
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

void Canvas::ApplyScreen() {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  float s = currentScaleFactor();
  Vector2 size = canvasSize();
  rt->m_anchorMin = rt->m_anchorMax = Vector2{};
  rt->m_anchoredPosition = Vector2{};
  rt->m_sizeDelta = size;
  Transform* t = transform();
  Vector2 pivot = rt->pivot();
  Vector3 position{size.x * pivot.x * s, size.y * pivot.y * s, 0.0f};
  Vector3 scale{s, s, 1.0f};
  if (!(t->localPosition() == position)) t->SetLocalPosition(position);
  if (!(t->localScale() == scale)) t->SetLocalScale(scale);
}

void Canvas::UpdateCanvas() { UISystem::instance().UpdateCanvas(*this, 0.0f, 0.0f); }

void Canvas::OnEnableInternal() {
  if (RectTransform* rt = rectTransform()) rt->m_rootCanvas = this;
  UISystem::instance().Add(this);
}

void Canvas::OnDisableInternal() {
  if (RectTransform* rt = rectTransform(); rt && rt->m_rootCanvas == this) rt->m_rootCanvas = nullptr;
  UISystem::instance().Remove(this);
}

}  // namespace ovalon
