#pragma once
// The base of the layout groups: places the active children of its object (those with a RectTransform and
// no LayoutElement.ignoreLayout) inside its rectangle less `padding`, aligned by childAlignment where they
// leave room. Children are positioned by their top-left corners (their anchors move to the parent's
// top-left along the axes the group drives). A group asks for the size its children need (minimum,
// preferred, flexible), so a ContentSizeFitter or an outer group can size it.
#include <vector>

#include "engine/ui/UIBehaviour.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/TextGenerator.h"

namespace ovalon {

class RectTransform;

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutController {
 public:
  ILayoutElement* AsLayoutElement() override { return this; }
  ILayoutController* AsLayoutController() override { return this; }

  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  void CalculateLayoutInputHorizontal() override;
  float minWidth() const override { return m_min[0]; }
  float preferredWidth() const override { return m_preferred[0]; }
  float flexibleWidth() const override { return m_flexible[0]; }
  float minHeight() const override { return m_min[1]; }
  float preferredHeight() const override { return m_preferred[1]; }
  float flexibleHeight() const override { return m_flexible[1]; }

  const std::vector<RectTransform*>& rectChildren() const { return m_children; }

 protected:
  RectTransform* rect() const;
  void SetTotals(int axis, float min, float preferred, float flexible);
  // 0 for left / upper, 0.5 for center / middle, 1 for right / lower.
  float AlignmentOnAxis(int axis) const;
  // Where a block `requiredSpace` long (padding not included) starts along the axis.
  float StartOffset(int axis, float requiredSpace) const;
  // Puts the child's top-left corner `pos` from the parent's top-left along the axis, `size` long.
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
  float Padding(int axis) const { return static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical()); }

  std::vector<RectTransform*> m_children;

 private:
  float m_min[2] = {0, 0}, m_preferred[2] = {0, 0}, m_flexible[2] = {0, 0};
};

}  // namespace ovalon
