#pragma once
// Settings for a whole UI subtree: alpha multiplies the opacity of every graphic below (groups nest by
// multiplying), interactable = false makes every selectable below non-interactable, blocksRaycasts = false
// lets raycasts pass through every graphic below. ignoreParentGroups stops the groups above from applying.
#include "engine/ui/UIBehaviour.h"

namespace ovalon {

class CanvasGroup : public UIBehaviour {
 public:
  CanvasGroup* AsCanvasGroup() override { return this; }

  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// What the groups above an object (and on it) add up to.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  // Folds in the enabled groups on `go`.
  void Apply(const class GameObject& go);
  // The same for the object of `rt`.
  void Apply(const class RectTransform& rt);
  // The state at `go`, from every group on it and its ancestors.
  static GroupState At(const class GameObject& go);
};

}  // namespace ovalon
