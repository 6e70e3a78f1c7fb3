#pragma once
// Clips everything below this object to its rectangle (screen-aligned: the box around its world corners),
// for drawing and for raycasts. Masks nest by intersecting. A scroll view's viewport carries one.
#include "engine/ui/UIBehaviour.h"

namespace ovalon {

class RectMask2D : public UIBehaviour {
 public:
  bool IsMask() const override { return true; }
};

}  // namespace ovalon
