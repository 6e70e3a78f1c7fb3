#pragma once
// Sizes its own object to what its contents ask for (the layout group or text on the same object):
// per axis Unconstrained (leave it), MinSize or PreferredSize. It works while enabled; switch it off to
// freeze the size.
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/LayoutElement.h"

namespace ovalon {

class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController {
 public:
  ILayoutController* AsLayoutController() override { return this; }
  bool IsSelfController() const override { return true; }

  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }

 private:
  void Fit(int axis);
};

}  // namespace ovalon
