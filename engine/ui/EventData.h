#pragma once
// What the pointer dispatch (EventSystem) hands to UI components, and the handler interfaces a component
// implements to receive pointer events. A component receives an event when it is enabled on an active
// object; most events go to the first object, from the one under the pointer up through its parents, that
// has a handler for them.
//
// Screen positions are in pixels with the origin at the bottom-left corner of the screen and y up, the
// same as the input layer's touch and mouse positions.
#include "engine/math/Vector.h"

namespace ovalon {

class GameObject;
class Graphic;
class GraphicRaycaster;

// One graphic under a screen point.
struct RaycastResult {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  GraphicRaycaster* module = nullptr;
  int sortingOrder = 0;   // of the canvas
  int depth = 0;          // drawing index within the canvas (larger is in front)
  int canvasIndex = 0;    // tie-break between canvases of equal sorting order
  Vector2 screenPosition;
  bool isValid() const { return gameObject != nullptr; }
};

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  GameObject* pointerEnter = nullptr;     // the object the pointer is over
  GameObject* pointerPress = nullptr;     // the object that took the press (gets up and click)
  GameObject* rawPointerPress = nullptr;  // the object under the pointer when it went down
  GameObject* pointerDrag = nullptr;      // the object that takes the drag
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  float clickTime = 0;  // unscaled time of the last click
  // A handler may set this to tell the ones after it that the event has been dealt with.
  bool used = false;
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
// Sent when a press finds a drag handler, before any movement (a scroll view stops its inertia here).
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
// The event system's selected object changed to (OnSelect) or away from (OnDeselect) this object.
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

}  // namespace ovalon
