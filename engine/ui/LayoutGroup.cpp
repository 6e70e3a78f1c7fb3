/*
 * Gathers the children a group arranges, keeps the totals it asks for and converts positions
 * measured from the top-left into anchors and offsets. Derived groups fill m_children through the
 * horizontal input pass, store totals with SetTotals and place children with StartOffset and
 * SetChildAlongAxis. The list holds plain pointers and is rebuilt on each such pass.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace ovalon {

RectTransform* LayoutGroup::rect() const { return RectTransform::Of(gameObject()); }

void LayoutGroup::CalculateLayoutInputHorizontal() {
  m_children.clear();
  for (Transform* t : transform()->children()) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) continue;
    RectTransform* r = RectTransform::Of(go);
    if (!r || LayoutUtility::IgnoresLayout(*r)) continue;
    m_children.push_back(r);
  }
}

void LayoutGroup::SetTotals(int axis, float min, float preferred, float flexible) {
  m_min[axis] = min;
  m_preferred[axis] = preferred;
  m_flexible[axis] = flexible;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
  int a = static_cast<int>(childAlignment);
  // Reads the value as a cell of a 3 x 3 table: 5 gives 1 horizontally and 0.5 vertically.
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredSpace) const {
  RectTransform* r = rect();
  float available = r ? (axis == 0 ? r->rect().width : r->rect().height) : 0.0f;
  // May be negative: 140 needed in 100 without padding, centred, starts at -20 and overflows
  // equally on both sides.
  float surplus = available - (requiredSpace + Padding(axis));
  float start = static_cast<float>(axis == 0 ? padding.left : padding.top);
  return start + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
  Vector2 amin = child.anchorMin(), amax = child.anchorMax(), sd = child.sizeDelta(), ap = child.anchoredPosition();
  Vector2 pivot = child.pivot();
  if (axis == 0) {
    // With both anchors on one edge, sizeDelta is the child's full length. The other axis is
    // written back unchanged.
    amin.x = amax.x = 0;
    sd.x = size;
    ap.x = pos + size * pivot.x;
  } else {
    amin.y = amax.y = 1;
    sd.y = size;
    // y grows upwards from the top anchor, hence the minus: pos 10, size 40 and pivot 0.5 give
    // -30.
    ap.y = -pos - size * (1.0f - pivot.y);
  }
  child.SetAnchors(amin, amax);
  child.SetSizeDelta(sd);
  child.SetAnchoredPosition(ap);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
  Vector2 amin = child.anchorMin(), amax = child.anchorMax();
  if (axis == 0) amin.x = amax.x = 0;
  else amin.y = amax.y = 1;
  child.SetAnchors(amin, amax);
  // Read after the anchors have met on this axis, because only then does sizeDelta stand for the
  // length.
  float size = axis == 0 ? child.sizeDelta().x : child.sizeDelta().y;
  Vector2 ap = child.anchoredPosition();
  if (axis == 0) ap.x = pos + size * child.pivot().x;
  else ap.y = -pos - size * (1.0f - child.pivot().y);
  child.SetAnchoredPosition(ap);
}

}  // namespace ovalon
