/*
 * Keeps a value within its limits and mirrors it in the anchors of the fill and handle. Pointer
 * positions become a fraction of the click area, then a value, and pass through Set like any other
 * assignment, which clamps, redraws and notifies. Direction affects only the drawing and the
 * reading of the pointer, not the stored value.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace ovalon {

// The limits may be given in either order: 10 and 0 still clamp to 0..10. std::round takes halves
// away from zero, so 2.5 becomes 3.
float Slider::Clamp(float v) const {
  float lo = std::min(m_min, m_max), hi = std::max(m_min, m_max);
  v = Mathf::Clamp(v, lo, hi);
  if (m_wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetMinValue(float v) {
  m_min = v;
  Set(m_value, true);
  // Needed even if the value stays the same, since its fraction moves: 5 is halfway in 0..10 but a
  // quarter of the way in 0..20.
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  m_max = v;
  Set(m_value, true);
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool whole) {
  m_wholeNumbers = whole;
  Set(m_value, true);
  UpdateVisuals();
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  float c = Clamp(v);
  // Compared after clamping, so pushing past a limit already reached notifies nobody. The value
  // and visuals are updated before the event, so listeners read the new state.
  if (c == m_value) return;
  m_value = c;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(m_value);
}

float Slider::normalizedValue() const {
  if (m_min == m_max) return 0;
  return Mathf::InverseLerp(m_min, m_max, m_value);
}

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::LerpUnclamped(m_min, m_max, Mathf::Clamp01(t))); }

// Changes the anchors along the slider's axis only and keeps the other axis. For RightToLeft at t
// = 0.25 the fill spans 0.75 to 1 and the handle sits at 0.75.
void Slider::UpdateVisuals() {
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = vertical ? 1 : 0;
  const float t = normalizedValue();
  auto set = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
  if (RectTransform* fill = fillRect.get()) {
    Vector2 amin = fill->anchorMin(), amax = fill->anchorMax();
    if (reverse) {
      set(amin, 1.0f - t);
      set(amax, 1.0f);
    } else {
      set(amin, 0.0f);
      set(amax, t);
    }
    fill->SetAnchors(amin, amax);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 amin = handle->anchorMin(), amax = handle->anchorMax();
    float p = reverse ? 1.0f - t : t;
    set(amin, p);
    set(amax, p);
    handle->SetAnchors(amin, amax);
  }
}

RectTransform* Slider::ClickRect() const {
  if (RectTransform* h = handleRect.get())
    if (RectTransform* p = h->parentRect()) return p;
  if (RectTransform* f = fillRect.get())
    if (RectTransform* p = f->parentRect()) return p;
  return RectTransform::Of(gameObject());
}

void Slider::UpdateDrag(Vector2 screenPosition) {
  RectTransform* area = ClickRect();
  if (!area) return;
  Rect r = area->rect();
  Vector2 local = area->ScreenPointToLocal(screenPosition);
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  float size = vertical ? r.height : r.width;
  // An area without extent leaves the value alone instead of dividing by zero. Otherwise, with
  // xMin -80 and width 160, a local x of -40 gives 0.25, or 0.75 when reversed.
  if (size <= 0) return;
  float t = vertical ? (local.y - r.yMin()) / size : (local.x - r.xMin()) / size;
  t = Mathf::Clamp01(t);
  SetNormalizedValue(reverse ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  UpdateDrag(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  UpdateDrag(e.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnEnableInternal() {
  Selectable::OnEnableInternal();
  // Assigned directly, so bringing the value into range on enable does not fire onValueChanged.
  m_value = Clamp(m_value);
  UpdateVisuals();
}

}  // namespace ovalon
