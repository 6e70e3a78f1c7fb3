/*
 * Folds the group settings that affect an object, from its topmost ancestor down to itself: alphas
 * multiply, and each flag stays true only while every group agrees.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace ovalon {

void GroupState::Apply(const GameObject& go) {
  if (const RectTransform* rt = RectTransform::Of(&go)) Apply(*rt);
}

void GroupState::Apply(const RectTransform& rt) {
  if (!(rt.kinds() & UIBehaviour::kCanvasGroup)) return;
  for (const UIBehaviour* b : rt.behaviours()) {
    if (!(b->kinds() & UIBehaviour::kCanvasGroup)) continue;
    const auto* g = static_cast<const CanvasGroup*>(b);
    // The reset comes before this group's own values are folded in, so those still count: 0.5 from
    // above and 0.8 here give 0.8, not 0.4.
    if (g->ignoreParentGroups) *this = GroupState{};
    alpha *= g->alpha;
    interactable = interactable && g->interactable;
    blocksRaycasts = blocksRaycasts && g->blocksRaycasts;
  }
}

GroupState GroupState::At(const GameObject& go) {
  // Walk up to the first group that ignores its parents (or the root), then fold downwards.
  constexpr int kMaxDepth = 128;
  // Filled from the object upwards, so the fold below runs backwards to apply parents before
  // children, as the reset in Apply() requires.
  const GameObject* chain[kMaxDepth];
  int n = 0;
  for (const Transform* t = go.transform(); t && n < kMaxDepth; t = t->parent()) chain[n++] = t->gameObject();
  GroupState s;
  for (int i = n - 1; i >= 0; --i) s.Apply(*chain[i]);
  return s;
}

}  // namespace ovalon
