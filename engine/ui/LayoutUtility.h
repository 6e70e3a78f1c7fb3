#pragma once
// Reads what a UI object asks for along an axis, from every enabled ILayoutElement on it (see
// LayoutElement.h): minimum (0 when nobody says), preferred (at least the minimum), flexible (0 when
// nobody says).
#include "engine/ui/RectTransform.h"

namespace ovalon {

namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, int axis);
float GetPreferredSize(const RectTransform& rect, int axis);
float GetFlexibleSize(const RectTransform& rect, int axis);
inline float GetMinWidth(const RectTransform& r) { return GetMinSize(r, 0); }
inline float GetPreferredWidth(const RectTransform& r) { return GetPreferredSize(r, 0); }
inline float GetFlexibleWidth(const RectTransform& r) { return GetFlexibleSize(r, 0); }
inline float GetMinHeight(const RectTransform& r) { return GetMinSize(r, 1); }
inline float GetPreferredHeight(const RectTransform& r) { return GetPreferredSize(r, 1); }
inline float GetFlexibleHeight(const RectTransform& r) { return GetFlexibleSize(r, 1); }
// Whether the object's layout group parent should leave it alone (a LayoutElement with ignoreLayout).
bool IgnoresLayout(const RectTransform& rect);
}  // namespace LayoutUtility

}  // namespace ovalon
