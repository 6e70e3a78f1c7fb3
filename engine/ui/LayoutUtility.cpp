/*
 * Works out how much room a UI object asks for by polling its listed components afresh on each
 * call, with nothing cached. The axis argument selects a width or a height property, and one
 * shared routine decides whose answer counts. Axis 0 is horizontal; other values read as vertical.
 */
#include "engine/ui/LayoutUtility.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"

namespace ovalon {

namespace {

enum class Prop { MinW, PrefW, FlexW, MinH, PrefH, FlexH };

float Read(const ILayoutElement& e, Prop p) {
  switch (p) {
    case Prop::MinW: return e.minWidth();
    case Prop::PrefW: return e.preferredWidth();
    case Prop::FlexW: return e.flexibleWidth();
    case Prop::MinH: return e.minHeight();
    case Prop::PrefH: return e.preferredHeight();
    case Prop::FlexH: return e.flexibleHeight();
  }
  return -1;
}

// The value of the highest-priority elements that have one (>= 0), the largest among equals.
float Property(const RectTransform& rect, Prop p, float fallback) {
  float best = fallback;
  int bestPriority = -1000000;
  for (UIBehaviour* b : rect.behaviours()) {
    ILayoutElement* e = b->AsLayoutElement();
    if (!e) continue;
    float v = Read(*e, p);
    // A negative value means no opinion and drops out before priorities are compared. With
    // priority 1 answering -1 and priority 0 answering 40, the result is 40.
    if (v < 0) continue;
    int priority = e->layoutPriority();
    if (priority > bestPriority) {
      best = v;
      bestPriority = priority;
    } else if (priority == bestPriority && v > best) {
      best = v;
    }
  }
  return best;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
  return Property(rect, axis == 0 ? Prop::MinW : Prop::MinH, 0);
}
float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  float pref = Property(rect, axis == 0 ? Prop::PrefW : Prop::PrefH, 0);
  // Minimum and preferred size may come from different components, so a preferred 30 beside a
  // minimum 50 gives 50.
  return std::max(pref, GetMinSize(rect, axis));
}
float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
  return Property(rect, axis == 0 ? Prop::FlexW : Prop::FlexH, 0);
}

bool LayoutUtility::IgnoresLayout(const RectTransform& rect) {
  for (UIBehaviour* b : rect.behaviours())
    if (b->IgnoresLayout()) return true;
  return false;
}

}  // namespace ovalon
