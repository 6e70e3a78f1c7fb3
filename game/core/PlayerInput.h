#pragma once
// Reading the screen input: which touches lie over the interface (those never steer), the first touch, and
// the drag-and-pinch gesture the menu cameras orbit with.
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "game/core/SceneScope.h"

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
  // What it keeps between calls belongs to the scene it was set from (the raycaster's, the held control's,
  // the active one) and is forgotten when that scene goes: the raycaster (looked up again on next use),
  // the hit test, the held controls.

  // The scene's UI raycaster: looked up on first use and again whenever the player's controller
  // initialises (null when there is none).
  static GraphicRaycaster* graphicRaycaster() { return s_graphicRaycaster.get(); }
  // Answers in place of the raycaster when set (tools and tests); it lasts as long as the active scene.
  static const UIHitTest* uiHitTest() { return s_uiHitTest; }
  static void SetUIHitTest(const UIHitTest* hitTest);
  // The controls currently held down (kept by ActiveSelectable).
  static const std::vector<GameObject*>& activeSelectables() { return s_activeSelectables; }
  static void Hold(GameObject* control);
  static void Release(const GameObject* control);
  static bool IsHeld(const GameObject* control);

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

 private:
  static void Forget(void*);
  static inline ObjectRef<GraphicRaycaster> s_graphicRaycaster;
  static inline bool s_searched = false;
  static inline const UIHitTest* s_uiHitTest = nullptr;
  static inline std::vector<GameObject*> s_activeSelectables;
  static inline SceneScope s_scope{&Forget};
};

}  // namespace ovalon
