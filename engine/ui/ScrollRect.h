#pragma once
// A scroll view: dragging moves `content` (a child of `viewport`, which should carry a RectMask2D) inside the
// viewport, horizontally and/or vertically. Movement:
//   Unrestricted — anywhere;
//   Elastic      — past the edges it stretches with growing resistance and springs back (elasticity: the
//                  time, seconds, it takes roughly);
//   Clamped      — never past the edges.
// With inertia the content keeps moving after a release and slows down (decelerationRate: the share of the
// speed left after a second). Everything runs on unscaled time, in LateUpdate. normalizedPosition is (0, 0)
// with the content's bottom-left at the viewport's bottom-left and (1, 1) at the top-right; content smaller
// than the viewport counts as the viewport's size. onValueChanged(normalizedPosition) fires when the
// content moved.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventData.h"
#include "engine/ui/UIEvent.h"

namespace ovalon {

class RectTransform;

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  ObjectRef<RectTransform> content;
  ObjectRef<RectTransform> viewport;  // null: this object's rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  UIEvent<Vector2> onValueChanged;

  Vector2 velocity() const { return m_velocity; }
  void SetVelocity(Vector2 v) { m_velocity = v; }
  void StopMovement() { m_velocity = Vector2{}; }
  bool isDragging() const { return m_dragging; }

  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void LateUpdate() override;

 protected:
  void OnDisableInternal() override;

 private:
  struct Bounds2 {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
  };
  RectTransform* View() const;
  bool Bounds(Bounds2& view, Bounds2& contentBounds) const;
  // How far the content must move (viewport units) to be back inside, after moving it by delta.
  Vector2 Offset(const Bounds2& view, const Bounds2& c, Vector2 delta) const;
  void SetNormalizedPosition(float value, int axis);
  void SetContentPosition(Vector2 anchored);

  bool m_dragging = false;
  Vector2 m_velocity;
  Vector2 m_pointerStart;          // viewport local, at the drag's start
  Vector2 m_contentStart;          // content anchored position at the drag's start
  Vector2 m_prevPosition;
  bool m_hasPrev = false;
};

}  // namespace ovalon
