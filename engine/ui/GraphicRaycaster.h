#pragma once
// Finds the graphics of its canvas under a screen point: on an active, enabled object, raycastTarget set,
// no canvas group above with blocksRaycasts = false, inside every rectangle mask above, and the point
// inside the graphic's rectangle (rotation and scale honoured). Results are appended front first (the last
// drawn first). A disabled raycaster finds nothing, and neither does one whose input is held: whoever holds
// the input (a panel sliding in, say) takes one hold and gives it back, and the canvas hears again once no
// hold is left, whatever else switched the raycaster on or off meanwhile. Put it on the object of a root
// Canvas.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/EventData.h"

namespace ovalon {

class Canvas;

class GraphicRaycaster : public Behaviour {
 public:
  void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& out);
  Canvas* canvas() const;

  void HoldInput() { ++m_inputHolds; }
  // Gives back one hold (a release without a hold does nothing).
  void ReleaseInput() {
    if (m_inputHolds > 0) --m_inputHolds;
  }
  bool isInputHeld() const { return m_inputHolds > 0; }

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;

 private:
  int m_inputHolds = 0;
};

}  // namespace ovalon
