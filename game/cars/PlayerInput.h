#pragma once
// Reading the screen input: which touches lie over the interface (those never steer), the first touch, and
// the drag-and-pinch gesture the menu cameras orbit with.
#include <vector>

#include "engine/math/Vector.h"

namespace ovalon {

class GameObject;

// Tells whether a screen point lies over an interface element. The scene installs the one of its canvas;
// tests install their own.
class UIHitTest {
 public:
  virtual ~UIHitTest() = default;
  virtual bool IsOverUI(Vector2 screenPoint) const = 0;
};

class PlayerInput {
 public:
  // What answers "is this point over the interface"; null: nothing is.
  static inline const UIHitTest* graphicRaycaster = nullptr;
  // The controls currently held down (kept by ActiveSelectable).
  static inline std::vector<GameObject*> activeSelectables;

  static bool IsOverUI(Vector2 screenPoint);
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
