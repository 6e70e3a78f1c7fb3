#pragma once
// The walk over a canvas's objects shared by the UI update and the raycaster: scene order, active objects
// only, each RectTransform's layout applied on the way down, canvas groups and rectangle masks folded in.
#include <algorithm>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/math/Geometry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace ovalon::detail {

struct UIWalkState {
  GroupState group;
  bool clip = false;
  Rect clipRect;  // screen pixels, when clip is set
};

inline Rect IntersectRects(const Rect& a, const Rect& b) {
  float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

inline bool ClipContains(const UIWalkState& s, Vector2 p) {
  if (!s.clip) return true;
  const Rect& r = s.clipRect;
  return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

// Visits an active object, then its active children in order, each with everything below it.
// visit(GameObject&, RectTransform*, const UIWalkState&) sees the object's RectTransform (null when it has
// none) and the state including the object's own groups and mask.
template <class F>
void WalkUIBelow(GameObject& go, const UIWalkState& above, F& visit) {
  RectTransform* rt = RectTransform::Of(&go);
  const UIWalkState* state = &above;  // most objects add no group or mask and pass the state on as it is
  std::optional<UIWalkState> own;
  if (rt) {
    rt->ApplyLayoutInWalk();
    const uint8_t kinds = rt->kinds();
    if (kinds & (UIBehaviour::kCanvasGroup | UIBehaviour::kMask)) {
      own.emplace(above);
      if (kinds & UIBehaviour::kCanvasGroup) own->group.Apply(*rt);
      if (kinds & UIBehaviour::kMask) {
        Rect r = rt->worldRect();
        own->clipRect = own->clip ? IntersectRects(own->clipRect, r) : r;
        own->clip = true;
      }
      state = &*own;
    }
  }
  visit(go, rt, *state);
  const auto& children = go.transform()->children();
  for (size_t i = 0; i < children.size(); ++i) {
    GameObject& child = *children[i]->gameObject();
    if (child.activeInHierarchy()) WalkUIBelow(child, *state, visit);
  }
}

// The walk of a canvas from its root object. A change of screen size is counted into the rectangle version
// once, here: nothing a walk calls changes the screen size.
template <class F>
void WalkUI(GameObject& root, F& visit) {
  if (!root.activeInHierarchy()) return;
  RectTransform::SyncScreen();
  WalkUIBelow(root, UIWalkState{}, visit);
}

}  // namespace ovalon::detail
