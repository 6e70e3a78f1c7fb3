#pragma once
// Reading the screen input: which touches lie over the interface (those never steer), the first touch, and
// the drag-and-pinch gesture the menu cameras orbit with.
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace ovalon {

class GameObject;
class GraphicRaycaster;

// Tells whether a screen point lies over an interface element, in place of the scene's UI raycaster (tools
// and tests).
class UIHitTest {
 public:
  virtual ~UIHitTest() = default;
  virtual bool IsOverUI(Vector2 screenPoint) const = 0;
};

class PlayerInput {
 public:
  // The scene's UI raycaster: looked up on first use and again whenever the player's controller initialises.
  static inline ObjectRef<GraphicRaycaster> graphicRaycaster;
  // Answers in place of the raycaster when set.
  static inline const UIHitTest* uiHitTest = nullptr;
  // The controls currently held down (kept by ActiveSelectable).
  static inline std::vector<GameObject*> activeSelectables;

  // Whether any interface element lies under the point.
  static bool IsOverUI(Vector2 screenPoint);
  // Looks up the scene's UI raycaster (again).
  static void FindGraphicRaycaster();
  // Touches (the mouse button counts as one) that are not over the interface.
  static int CountTouchesNotOverUI();
  // A counted touch or the space bar.
  static bool IsSteering();

  // Drag in screen widths (x, y, positive when the finger moves left or down) and pinch (z, change of the
  // finger distance in screen widths). The caller keeps the three next values and feeds them back as the
  // last ones in the next frame; the first frame of a gesture yields nothing.
  static Vector3 GetDragInput(Vector2 lastTouch0, int lastTouchCount, float lastDistance, Vector2& nextTouch0,
                              int& nextTouchCount, float& nextDistance);
  // The screen position of the first touch (zero when there is none).
  static Vector2 GetFirstTouch();
};

}  // namespace ovalon
