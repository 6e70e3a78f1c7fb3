#pragma once
// Finds the graphics of its canvas under a screen point: on an active, enabled object, raycastTarget set,
// no canvas group above with blocksRaycasts = false, inside every rectangle mask above, and the point
// inside the graphic's rectangle (rotation and scale honoured). Results are appended front first (the last
// drawn first). A disabled raycaster finds nothing. Put it on the object of a root Canvas.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/EventData.h"

namespace ovalon {

class Canvas;

class GraphicRaycaster : public Behaviour {
 public:
  void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& out);
  Canvas* canvas() const;

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;
};

}  // namespace ovalon
