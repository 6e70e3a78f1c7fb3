#pragma once
// Layout: what a UI object asks for (ILayoutElement: minimum, preferred and flexible sizes) and what sets
// sizes and positions (ILayoutController: layout groups for their children, a content size fitter for its
// own object). The UI update runs enabled controllers every frame, after LateUpdate: first the widths
// (elements bottom-up, controllers top-down), then the heights the same way, so a text's preferred height
// sees the width its group gave it.
//
// LayoutElement overrides what the other components of its object ask for: each of its values applies when
// it is 0 or more (-1 leaves it to the others); ignoreLayout takes the object out of its parent's group.
#include "engine/ui/UIBehaviour.h"

namespace ovalon {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  // Called before the sizes of that axis are read (layout groups gather their children here).
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  // Negative: no opinion.
  virtual float minWidth() const { return 0; }
  virtual float preferredWidth() const { return -1; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return 0; }
  virtual float preferredHeight() const { return -1; }
  virtual float flexibleHeight() const { return -1; }
  // The highest priority with an opinion wins; equal priorities take the largest value.
  virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

// A controller that sizes its own object (a content size fitter): runs before the groups on the same object.
class ILayoutSelfController : public ILayoutController {};

class LayoutElement : public UIBehaviour, public ILayoutElement {
 public:
  ILayoutElement* AsLayoutElement() override { return this; }
  bool IgnoresLayout() const override { return ignoreLayout; }

  bool ignoreLayout = false;
  float minWidthValue = -1, minHeightValue = -1;
  float preferredWidthValue = -1, preferredHeightValue = -1;
  float flexibleWidthValue = -1, flexibleHeightValue = -1;
  int priority = 1;

  float minWidth() const override { return minWidthValue; }
  float preferredWidth() const override { return preferredWidthValue; }
  float flexibleWidth() const override { return flexibleWidthValue; }
  float minHeight() const override { return minHeightValue; }
  float preferredHeight() const override { return preferredHeightValue; }
  float flexibleHeight() const override { return flexibleHeightValue; }
  int layoutPriority() const override { return priority; }
};

}  // namespace ovalon
