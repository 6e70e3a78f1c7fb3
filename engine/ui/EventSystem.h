#pragma once
// Pointer dispatch: every frame (in its Update) the enabled EventSystem reads the touches and the mouse
// from the input layer, raycasts the UI under each pointer through every enabled GraphicRaycaster (front
// first) and sends the pointer events of EventData.h:
//   enter / exit  as the pointer moves over and off objects (the mouse hovers without a button; a touch is
//                 over its object from press to release);
//   down          to the first object from the hit upwards with a down handler (failing that, the first
//                 with a click handler takes the press);
//   up            to the object that took the press, when the pointer is released or cancelled;
//   click         to that object when released over it (not after a cancel, not once a drag taken by
//                 another object began);
//   drag          initialize-potential-drag on press, then begin-drag once the pointer moved
//                 pixelDragThreshold pixels from where it went down, drag on every move, end-drag on release,
//                 to the first object from the hit upwards with a drag handler.
// A press also selects the first selectable under it (or clears the selection over nothing selectable).
//
// Pointer ids are the input layer's finger ids; the mouse is Input::kMouseFingerId. When the input layer
// turns the left mouse button into a touch (the default), the mouse's presses arrive as that touch.
//
// IsPointerOverUI answers for the game's own input (the steering ignores touches over UI) at any time, with
// the pointer's current position, also without an EventSystem object.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/ui/EventData.h"

namespace ovalon {

class EventSystem : public Behaviour {
 public:
  int pixelDragThreshold = 10;

  // The most recently enabled EventSystem, or null.
  static EventSystem* current();

  GameObject* currentSelectedGameObject() const { return m_selected.get(); }
  // Sends deselect to the old object's handlers and select to the new one's.
  void SetSelectedGameObject(GameObject* go);

  // Whether the touch (or mouse) with this id is over a raycast target of an enabled raycaster now.
  // The mouse id answers for the mouse position whether or not a button is held.
  static bool IsPointerOverUI(int pointerId = Input::kMouseFingerId);
  // Everything under a screen point, front first (canvas sorting order, then drawing depth).
  static void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& out);

  // The pointer's state as the last Update left it (null when the pointer is not known).
  const PointerEventData* GetPointerData(int pointerId) const;

  void Update() override;
  // Processes the input as it is latched now (the same as Update; for tools and tests).
  void Process();

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;

 private:
  struct Pointer {
    bool inUse = false;
    bool pressed = false;
    PointerEventData data;
    ObjectRef<GameObject> enter, press, rawPress, drag;
    int seenFrame = -1;
  };
  Pointer* FindPointer(int id, bool create);
  void SyncRefs(Pointer& p);
  void ProcessPointer(Pointer& p, Vector2 position, bool pressedNow, bool releasedNow, bool cancelled);
  void Press(Pointer& p, GameObject* over);
  void Release(Pointer& p, GameObject* over, bool cancelled);
  void Drag(Pointer& p);
  void HandleEnterExit(Pointer& p, GameObject* newEnter);
  void ReleaseAll();

  static constexpr int kPointers = Input::kMaxTouches + 2;
  Pointer m_pointers[kPointers];
  ObjectRef<GameObject> m_selected;
  std::vector<RaycastResult> m_results;
  Vector2 m_lastMouse;
  bool m_mouseSeen = false;
  bool m_mouseHeldAsButton = false;
};

}  // namespace ovalon
