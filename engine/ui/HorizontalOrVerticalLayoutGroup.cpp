/*
 * Lays children out one after another along one axis and side by side across the other, with
 * m_vertical choosing which is which. CalcAlongAxis adds up what the children ask for and stores
 * the totals; SetChildrenAlongAxis reads those totals back to share out the actual size. For each
 * axis the calculation therefore has to run before the placement, and the horizontal one first of
 * all, as it gathers the children.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace ovalon {

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0);
}
void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1); }
void HorizontalOrVerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0); }
void HorizontalOrVerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1); }

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, bool control, bool forceExpand,
                                                 float& min, float& preferred, float& flexible) const {
  // A child whose size is not controlled asks for exactly its current size, so it neither shrinks
  // nor grows; forceExpand can still widen the slot around it.
  if (!control) {
    min = preferred = axis == 0 ? child.rect().width : child.rect().height;
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis) {
  const float pad = Padding(axis);
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  // For a column (m_vertical true), axis 0 gives true != false, so widths are across and heights
  // are along.
  const bool across = m_vertical != (axis == 1);  // the axis the children do not follow one another on
  float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
  for (RectTransform* child : m_children) {
    float mn, pr, fl;
    ChildSizes(*child, axis, control, expand, mn, pr, fl);
    if (across) {
      totalMin = std::max(mn + pad, totalMin);
      totalPreferred = std::max(pr + pad, totalPreferred);
      totalFlexible = std::max(fl, totalFlexible);
    } else {
      totalMin += mn + spacing;
      totalPreferred += pr + spacing;
      totalFlexible += fl;
    }
  }
  // The loop added a gap after each child, one too many: three children of 50, spacing 10 and
  // padding 20 reach 200, then 190. An empty group keeps just its padding.
  if (!across && !m_children.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  SetTotals(axis, totalMin, std::max(totalMin, totalPreferred), totalFlexible);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  RectTransform* self = rect();
  if (!self) return;
  const float size = axis == 0 ? self->rect().width : self->rect().height;
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const float align = AlignmentOnAxis(axis);
  const bool across = m_vertical != (axis == 1);
  if (across) {
    const float inner = size - Padding(axis);
    for (RectTransform* child : m_children) {
      float mn, pr, fl;
      ChildSizes(*child, axis, control, expand, mn, pr, fl);
      // With 180 inside and a preferred size of 100, an inflexible child gets 100 and a flexible
      // one 180. The minimum holds even when it exceeds the room.
      float required = Mathf::Clamp(inner, mn, fl > 0 ? size : pr);
      float start = StartOffset(axis, required);
      if (control) {
        SetChildAlongAxis(*child, axis, start, required);
      } else {
        float own = axis == 0 ? child->rect().width : child->rect().height;
        SetChildAlongAxis(*child, axis, start + (required - own) * align);
      }
    }
    return;
  }
  const float totalMin = axis == 0 ? minWidth() : minHeight();
  const float totalPreferred = axis == 0 ? preferredWidth() : preferredHeight();
  const float totalFlexible = axis == 0 ? flexibleWidth() : flexibleHeight();
  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  float flexMultiplier = 0;
  const float surplus = size - totalPreferred;
  if (surplus > 0) {
    // Nothing can take the surplus, so the whole row is aligned instead. StartOffset adds the
    // padding itself, hence it is taken off here.
    if (totalFlexible == 0) pos = StartOffset(axis, totalPreferred - Padding(axis));
    else flexMultiplier = surplus / totalFlexible;
  }
  float minMaxLerp = 0;
  // Places the size between the two totals: 150 between 100 and 200 gives 0.5, and each child gets
  // halfway from its minimum to its preferred size. Below the minimum it stays 0 and the children
  // overflow. Equal totals are skipped to avoid dividing by zero.
  if (totalMin != totalPreferred) minMaxLerp = Mathf::Clamp01((size - totalMin) / (totalPreferred - totalMin));
  for (RectTransform* child : m_children) {
    float mn, pr, fl;
    ChildSizes(*child, axis, control, expand, mn, pr, fl);
    float childSize = Mathf::Lerp(mn, pr, minMaxLerp) + fl * flexMultiplier;
    if (control) {
      SetChildAlongAxis(*child, axis, pos, childSize);
    } else {
      // The child keeps its own size and is aligned inside its slot; the next position follows
      // from the slot, not from that size.
      float own = axis == 0 ? child->rect().width : child->rect().height;
      SetChildAlongAxis(*child, axis, pos + (childSize - own) * align);
    }
    pos += childSize + spacing;
  }
}

}  // namespace ovalon
