#pragma once
// A value between minValue and maxValue set by pressing or dragging along the slider. fillRect (stretched
// from the start to the value) and handleRect (placed at the value) are children it moves by their anchors;
// the press position is read in the rectangle of the handle's parent (the "handle slide area"), else the
// fill's parent, else the slider's own. wholeNumbers rounds the value. onValueChanged(value) fires on every
// change but SetValueWithoutNotify.
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace ovalon {

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  ObjectRef<RectTransform> fillRect;
  ObjectRef<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  UIEvent<float> onValueChanged;

  float minValue() const { return m_min; }
  float maxValue() const { return m_max; }
  bool wholeNumbers() const { return m_wholeNumbers; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool whole);

  float value() const { return m_value; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // 0 at minValue, 1 at maxValue.
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;

 protected:
  void OnEnableInternal() override;

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(Vector2 screenPosition);
  RectTransform* ClickRect() const;

  float m_min = 0, m_max = 1, m_value = 0;
  bool m_wholeNumbers = false;
};

}  // namespace ovalon
