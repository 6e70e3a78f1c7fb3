/*
 * Scrolls by changing the content's anchored position, from drags, from normalised values and from
 * the motion left after a drag. Bounds measures view and content in the view's local space, and
 * Offset turns the two into the correction that brings the content back to the edges; dragging and
 * the frame update both build on that pair. A drag needs OnBeginDrag first, as it records the
 * starting points OnDrag works from. LateUpdate then measures speed during a drag, coasts or
 * springs back after it, and reports movement.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace ovalon {

namespace {

float& Axis(Vector2& v, int a) { return a == 0 ? v.x : v.y; }
float Axis(const Vector2& v, int a) { return a == 0 ? v.x : v.y; }

// Resistance past an edge: grows slower than the stretch, never beyond the view's size.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // With a view of 100, a stretch of 100 gives k = 1 - 1 / 1.55, so the content goes only about 35
  // past the edge.
  float k = 1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f);
  return k * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards target, reaching it in about smoothTime.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // True when the result has reached or passed the target as seen from the start. It is then set
  // on the target, which leaves the velocity at zero.
  if ((target - current > 0.0f) == (out > target)) {  // no overshoot
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0.0f;
  }
  return out;
}

}  // namespace

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.get()) return v;
  return RectTransform::Of(gameObject());
}

// Returns false, with the outputs not filled in, when the view or the content is missing.
bool ScrollRect::Bounds(Bounds2& view, Bounds2& c) const {
  RectTransform* v = View();
  RectTransform* ct = content.get();
  if (!v || !ct) return false;
  Rect vr = v->rect();
  view.min = {vr.xMin(), vr.yMin()};
  view.max = {vr.xMax(), vr.yMax()};
  Vector3 corners[4];
  // Comes before the view's matrix is fetched, because it brings the content's parents up to date,
  // and the view may be one of them.
  ct->GetWorldCorners(corners);
  const Matrix4x4& toView = v->transform()->worldToLocalMatrix();
  for (int i = 0; i < 4; ++i) {
    Vector3 p = toView.MultiplyPoint3x4(corners[i]);
    Vector2 q{p.x, p.y};
    if (i == 0) {
      c.min = c.max = q;
    } else {
      c.min = {std::min(c.min.x, q.x), std::min(c.min.y, q.y)};
      c.max = {std::max(c.max.x, q.x), std::max(c.max.y, q.y)};
    }
  }
  // Content smaller than the view counts as the view's size, grown around the content's pivot.
  Vector2 pivot = ct->pivot();
  for (int a = 0; a < 2; ++a) {
    float grow = Axis(view.size(), a) - Axis(c.size(), a);
    // With a view of 100, content of 60 and a pivot at 1, the 40 missing is all added at the low
    // end, so short content stays held at its top.
    if (grow > 0) {
      Axis(c.min, a) -= grow * Axis(pivot, a);
      Axis(c.max, a) += grow * (1.0f - Axis(pivot, a));
    }
  }
  return true;
}

// The shift still needed after the content has moved by delta. With the view at 0..100 and content
// at 0..300, a delta of 20 leaves a gap of 20 at the low edge and gives -20. Bounds makes the
// content at least as large as the view, so one edge per axis is enough to correct.
Vector2 ScrollRect::Offset(const Bounds2& view, const Bounds2& c, Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  for (int a = 0; a < 2; ++a) {
    if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
    float mn = Axis(c.min, a) + Axis(delta, a), mx = Axis(c.max, a) + Axis(delta, a);
    if (mn > Axis(view.min, a) + 0.001f) Axis(offset, a) = Axis(view.min, a) - mn;
    else if (mx < Axis(view.max, a) - 0.001f) Axis(offset, a) = Axis(view.max, a) - mx;
  }
  return offset;
}

Vector2 ScrollRect::normalizedPosition() const {
  Bounds2 view, c;
  Vector2 out;
  if (!Bounds(view, c)) return out;
  for (int a = 0; a < 2; ++a) {
    float hidden = Axis(c.size(), a) - Axis(view.size(), a);
    // 0 when the low edges meet and 1 when the high edges do. Content of 300 in a view of 100
    // hides 200, so a content minimum 50 below the view's gives 0.25. With nothing hidden the
    // answer is 0.
    Axis(out, a) = hidden > 0.001f ? (Axis(view.min, a) - Axis(c.min, a)) / hidden : 0.0f;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  SetNormalizedPosition(p.x, 0);
  SetNormalizedPosition(p.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  Bounds2 view, c;
  RectTransform* ct = content.get();
  if (!ct || !Bounds(view, c)) return;
  float hidden = Axis(c.size(), axis) - Axis(view.size(), axis);
  // The inverse of normalizedPosition: for 0.25 with 200 hidden, the content's low edge belongs 50
  // below the view's.
  float wantMin = Axis(view.min, axis) - value * std::max(0.0f, hidden);
  float delta = wantMin - Axis(c.min, axis);
  if (std::fabs(delta) < 0.0001f) return;
  Vector2 ap = ct->anchoredPosition();
  Axis(ap, axis) += delta;
  SetContentPosition(ap);
  // Otherwise leftover speed would carry the content away from the requested place.
  Axis(m_velocity, axis) = 0;
}

void ScrollRect::SetContentPosition(Vector2 anchored) {
  RectTransform* ct = content.get();
  if (!ct) return;
  Vector2 cur = ct->anchoredPosition();
  // A locked axis keeps its present value whatever the caller passes.
  if (!horizontal) anchored.x = cur.x;
  if (!vertical) anchored.y = cur.y;
  if (anchored == cur) return;
  ct->SetAnchoredPosition(anchored);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  (void)e;
  // Pressing down stops content that is still coasting.
  m_velocity = Vector2{};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* v = View();
  RectTransform* ct = content.get();
  if (!v || !ct || !isActiveAndEnabled()) return;
  // From where the finger went down, so the content stays under it (the drag threshold is not lost).
  m_pointerStart = v->ScreenPointToLocal(e.pressPosition);
  m_contentStart = ct->anchoredPosition();
  m_dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* v = View();
  RectTransform* ct = content.get();
  if (!m_dragging || !v || !ct || !isActiveAndEnabled()) return;
  Vector2 pointer = v->ScreenPointToLocal(e.position);
  // Worked out from the start of the drag instead of step by step, so rounding and edge resistance
  // do not add up. The pointer is measured in the view, which does not move with the content.
  Vector2 position = m_contentStart + (pointer - m_pointerStart);
  // Where the content would be, and how far that is past the edges.
  Vector2 move = position - ct->anchoredPosition();
  Bounds2 view, c;
  if (Bounds(view, c)) {
    Vector2 offset = Offset(view, c, move);
    // Puts the content exactly on the edge; elastic movement then gives back a damped part of the
    // stretch. An offset of -100 in a view of 100 returns about 35.
    position += offset;
    if (movementType == MovementType::Elastic) {
      for (int a = 0; a < 2; ++a)
        if (Axis(offset, a) != 0) Axis(position, a) -= RubberDelta(Axis(offset, a), Axis(view.size(), a));
    }
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  (void)e;
  m_dragging = false;
}

void ScrollRect::LateUpdate() {
  RectTransform* ct = content.get();
  Bounds2 view, c;
  if (!ct || !Bounds(view, c)) return;
  const float dt = Time::unscaledDeltaTime();
  Vector2 offset = Offset(view, c, {});
  if (!m_dragging && dt > 0 && (!(offset == Vector2{}) || !(m_velocity == Vector2{}))) {
    Vector2 position = ct->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      // An axis past its edge springs back even without inertia; coasting applies only to an axis
      // within its limits or one that is not elastic.
      if (movementType == MovementType::Elastic && Axis(offset, a) != 0) {
        float speed = Axis(m_velocity, a);
        float smooth = elasticity;
        Axis(position, a) = SmoothDamp(Axis(position, a), Axis(position, a) + Axis(offset, a), speed, smooth, dt);
        if (std::fabs(speed) < 1) speed = 0;
        Axis(m_velocity, a) = speed;
      } else if (inertia) {
        // The rate is the share of speed kept per second, so the slowdown does not depend on the
        // frame rate: at 0.25, a half-second frame keeps 0.5, and two of them 0.25.
        Axis(m_velocity, a) *= std::pow(decelerationRate, dt);
        // Decay alone never reaches zero, so slow motion is cut off to let the content come to
        // rest.
        if (std::fabs(Axis(m_velocity, a)) < 1) Axis(m_velocity, a) = 0;
        Axis(position, a) += Axis(m_velocity, a) * dt;
      } else {
        Axis(m_velocity, a) = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      Vector2 move = position - ct->anchoredPosition();
      // Cuts this frame's step at the edge instead of letting the content pass it and return.
      position += Offset(view, c, move);
    }
    SetContentPosition(position);
  }
  Vector2 now = ct->anchoredPosition();
  if (m_dragging && inertia && dt > 0 && m_hasPrev) {
    Vector2 v = (now - m_prevPosition) / dt;
    // Blends towards the measured speed, a fifth of the way for a 0.02 s frame, so one uneven
    // frame does not decide the speed on release.
    m_velocity = Vector2::Lerp(m_velocity, v, dt * 10.0f);
  }
  // Compares with the previous frame, so moves made through the setters are reported too, at most
  // once per update.
  if (m_hasPrev && !(now == m_prevPosition)) onValueChanged.Invoke(normalizedPosition());
  m_prevPosition = now;
  m_hasPrev = true;
}

void ScrollRect::OnDisableInternal() {
  m_dragging = false;
  m_velocity = Vector2{};
  // The next update then only records the position, so a move made while disabled is taken neither
  // for speed nor for a scroll.
  m_hasPrev = false;
}

}  // namespace ovalon
