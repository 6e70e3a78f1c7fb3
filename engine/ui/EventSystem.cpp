/*
 * Turns the input layer's touches and mouse state into pointer events on UI objects. Each Process
 * call gives every finger id a Pointer slot and hands it to ProcessPointer, which raycasts and
 * then runs Press, Release, HandleEnterExit or Drag as the input demands. A slot keeps its targets
 * as ObjectRefs, and SyncRefs copies them into the event data that handlers receive. Slots not
 * stamped with the current frame number are cancelled at the end of Process, and ReleaseAll does
 * the same for every slot on disable.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/UISystem.h"

namespace ovalon {

namespace {

ObjectRef<EventSystem>& Current() {
  static ObjectRef<EventSystem> current;
  return current;
}

// IsPointerOverUI is static and has no m_results to use, so it shares this buffer, whose capacity
// survives between calls. The next query overwrites the contents.
std::vector<RaycastResult>& Scratch() {
  static std::vector<RaycastResult> results = [] {
    std::vector<RaycastResult> v;
    v.reserve(256);
    return v;
  }();
  return results;
}

constexpr float kDoubleClickTime = 0.3f;

}  // namespace

EventSystem* EventSystem::current() { return Current().get(); }

void EventSystem::OnEnableInternal() {
  m_results.reserve(256);
  Current() = this;
}

void EventSystem::OnDisableInternal() {
  ReleaseAll();
  // A system enabled later may already have taken over as current, so only the holder clears the
  // reference.
  if (Current().get() == this) Current().Reset();
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  GameObject* old = m_selected.get();
  if (old == go) return;
  // Stored before the handlers run, so one that asks for currentSelectedGameObject already sees
  // the new object. A null go sends only the deselect, as Execute ignores null.
  m_selected = go;
  ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
  ExecuteEvents::Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& out) {
  UISystem::instance().RaycastAll(screenPosition, out);
}

bool EventSystem::IsPointerOverUI(int pointerId) {
  bool found = false;
  Vector2 position;
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch t = Input::GetTouch(i);
    if (t.fingerId == pointerId) {
      position = t.position;
      found = true;
      break;
    }
  }
  // A touch carrying the mouse id wins; the plain mouse position is only the fallback. A finger id
  // that is not down gives false without a raycast.
  if (!found && pointerId == Input::kMouseFingerId) {
    position = Input::mousePosition();
    found = true;
  }
  if (!found) return false;
  std::vector<RaycastResult>& results = Scratch();
  RaycastAll(position, results);
  return !results.empty();
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  for (const Pointer& p : m_pointers)
    if (p.inUse && p.data.pointerId == pointerId) return &p.data;
  return nullptr;
}

// Searches the slots in use first, so one id never holds two. Creation wipes the first free slot,
// which keeps state from an earlier finger out of the new one. Returns null when all slots are
// taken, and the callers then skip that pointer.
EventSystem::Pointer* EventSystem::FindPointer(int id, bool create) {
  for (Pointer& p : m_pointers)
    if (p.inUse && p.data.pointerId == id) return &p;
  if (!create) return nullptr;
  for (Pointer& p : m_pointers) {
    if (p.inUse) continue;
    p = Pointer{};
    p.inUse = true;
    p.data.pointerId = id;
    return &p;
  }
  return nullptr;
}

// Must run after the slot's references change and before a handler reads the event data, which
// would otherwise show the previous targets.
void EventSystem::SyncRefs(Pointer& p) {
  p.data.pointerEnter = p.enter.get();
  p.data.pointerPress = p.press.get();
  p.data.rawPointerPress = p.rawPress.get();
  p.data.pointerDrag = p.drag.get();
}

void EventSystem::Update() { Process(); }

void EventSystem::Process() {
  const int frame = Time::frameCount();
  Pointer* mouseTouch = nullptr;
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch t = Input::GetTouch(i);
    Pointer* p = FindPointer(t.fingerId, true);
    if (!p) continue;
    // The stamp keeps this slot out of the cancelling pass at the end of Process.
    p->seenFrame = frame;
    if (t.fingerId == Input::kMouseFingerId) mouseTouch = p;
    bool began = t.phase == TouchPhase::Began;
    bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    // A touch can only end when it was pressed here (one that started before this system was enabled is ignored).
    if (!began && !p->pressed && ended) {
      HandleEnterExit(*p, nullptr);
      p->inUse = false;
      continue;
    }
    ProcessPointer(*p, t.position, began, ended, t.phase == TouchPhase::Canceled);
    // A finger's slot is free again once its touch ends, while the mouse keeps its slot so that
    // hovering can continue from the object it is over.
    if (ended && t.fingerId != Input::kMouseFingerId) p->inUse = false;
  }

  // The mouse: its button when the input layer does not turn it into a touch, and hovering.
  Vector2 mouse = Input::mousePosition();
  // Latches at the first change of position. Until then a mouse that has not moved causes no hover
  // events.
  if (!(mouse == m_lastMouse)) m_mouseSeen = true;
  if (!Input::mouseAsTouch()) {
    bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
    if (m_mouseSeen || down || up || Input::GetMouseButton(0)) {
      if (Pointer* p = FindPointer(Input::kMouseFingerId, true)) {
        p->seenFrame = frame;
        ProcessPointer(*p, mouse, down, up, false);
      }
    }
  } else if (!mouseTouch && m_mouseSeen) {
    if (Pointer* p = FindPointer(Input::kMouseFingerId, true)) {
      p->seenFrame = frame;
      if (!(mouse == p->data.position)) {
        p->data.delta = mouse - p->data.position;
        p->data.position = mouse;
      }
      // Raycast even when the mouse rests, because the UI can move beneath it and must still get
      // enter and exit.
      RaycastAll(mouse, m_results);
      p->data.pointerCurrentRaycast = m_results.empty() ? RaycastResult{} : m_results.front();
      HandleEnterExit(*p, p->data.pointerCurrentRaycast.gameObject);
    }
  }
  m_lastMouse = mouse;

  // Pointers that vanished without an end (input cleared): released as cancelled.
  for (Pointer& p : m_pointers) {
    if (!p.inUse || p.seenFrame == frame) continue;
    SyncRefs(p);
    // The null target and the cancel flag rule out a click. Release already sends the exits for a
    // finger, so the HandleEnterExit that follows matters for the mouse and for pointers that were
    // not pressed.
    if (p.pressed) Release(p, nullptr, true);
    HandleEnterExit(p, nullptr);
    p.inUse = false;
  }
}

void EventSystem::ProcessPointer(Pointer& p, Vector2 position, bool pressedNow, bool releasedNow, bool cancelled) {
  // A press starts with no movement, since the stored position may belong to an earlier place.
  // Otherwise going from (100, 100) to (104, 103) gives a delta of (4, 3).
  p.data.delta = pressedNow ? Vector2{} : position - p.data.position;
  p.data.position = position;
  RaycastAll(position, m_results);
  p.data.pointerCurrentRaycast = m_results.empty() ? RaycastResult{} : m_results.front();
  GameObject* over = p.data.pointerCurrentRaycast.gameObject;
  SyncRefs(p);
  if (pressedNow) Press(p, over);
  // When both edges fall in one frame, Press has just run, so a quick tap still gets down, up and
  // click. Returning here means that movement in the release frame sends no drag.
  if (releasedNow) {
    if (p.pressed) Release(p, over, cancelled);
    return;
  }
  if (!pressedNow) HandleEnterExit(p, over);
  if (p.pressed) Drag(p);
}

void EventSystem::Press(Pointer& p, GameObject* over) {
  PointerEventData& e = p.data;
  e.eligibleForClick = true;
  e.dragging = false;
  e.used = false;
  e.useDragThreshold = true;
  e.delta = Vector2{};
  e.pressPosition = e.position;
  e.pointerPressRaycast = e.pointerCurrentRaycast;
  HandleEnterExit(p, over);

  // Pressing anything that is not the selected object (or nothing) clears the selection.
  if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != m_selected.get()) SetSelectedGameObject(nullptr);

  // Down handlers run before the slot records the press, so pointerPress does not name the new
  // object yet.
  GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
      over, [&e](IPointerDownHandler& h) { h.OnPointerDown(e); });
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);

  float now = Time::unscaledTime();
  if (pressed && pressed == p.press.get() && now - e.clickTime < kDoubleClickTime) ++e.clickCount;
  else e.clickCount = 1;
  e.clickTime = now;

  p.press = pressed;
  p.rawPress = over;
  p.pressed = true;
  // Looked up separately from the press, so a button can take the press while an ancestor that
  // scrolls takes the drag.
  p.drag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
  SyncRefs(p);
  // useDragThreshold was set above, so a handler that clears it here lets Drag begin without
  // waiting for movement.
  if (GameObject* drag = p.drag.get())
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        drag, [&e](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
}

// Sends up, then click, then end-drag, and clears the references only afterwards, so these
// handlers still see the press and the dragging flag.
void EventSystem::Release(Pointer& p, GameObject* over, bool cancelled) {
  PointerEventData& e = p.data;
  SyncRefs(p);
  GameObject* pressed = p.press.get();
  ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&e](IPointerUpHandler& h) { h.OnPointerUp(e); });
  // The click handler nearest the release point must be the very object that took the press. If a
  // child took the down but only its parent handles clicks, no click is sent.
  GameObject* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  if (!cancelled && pressed && pressed == clickTarget && e.eligibleForClick)
    ExecuteEvents::Execute<IPointerClickHandler>(pressed, [&e](IPointerClickHandler& h) { h.OnPointerClick(e); });
  if (GameObject* drag = p.drag.get(); drag && e.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(drag, [&e](IEndDragHandler& h) { h.OnEndDrag(e); });
  e.eligibleForClick = false;
  e.dragging = false;
  p.pressed = false;
  p.press.Reset();
  p.rawPress.Reset();
  p.drag.Reset();
  SyncRefs(p);
  // A finger leaves the screen; the mouse stays where it is and keeps hovering.
  if (e.pointerId != Input::kMouseFingerId) HandleEnterExit(p, nullptr);
}

void EventSystem::Drag(Pointer& p) {
  PointerEventData& e = p.data;
  GameObject* drag = p.drag.get();
  if (!drag) return;
  bool begun = false;
  if (!e.dragging) {
    float moved = (e.position - e.pressPosition).magnitude();
    // With a threshold of 10 and a press at (100, 100), the pointer at (106, 107) has moved about
    // 9.2 and waits; at (106, 108) it has moved exactly 10 and the drag begins.
    if (!e.useDragThreshold || moved >= static_cast<float>(pixelDragThreshold)) {
      ExecuteEvents::Execute<IBeginDragHandler>(drag, [&e](IBeginDragHandler& h) { h.OnBeginDrag(e); });
      e.dragging = true;
      begun = true;
    }
  }
  if (!e.dragging) return;
  // A drag taken by another object than the press ends the press: no click.
  if (GameObject* pressed = p.press.get(); pressed && pressed != drag) {
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&e](IPointerUpHandler& h) { h.OnPointerUp(e); });
    e.eligibleForClick = false;
    // With the press forgotten, the later Release finds no object and sends no second up.
    p.press.Reset();
    p.rawPress.Reset();
    SyncRefs(p);
  }
  // The first drag event goes out with begin-drag even when delta is zero, as in the press frame.
  // After that a resting pointer sends nothing.
  if (begun || !(e.delta == Vector2{}))
    ExecuteEvents::Execute<IDragHandler>(drag, [&e](IDragHandler& h) { h.OnDrag(e); });
}

// Walks exits from the old object upwards, then enters from the new one upwards, both stopping
// below the common ancestor. Moving between siblings A and B in a panel exits A and enters B, and
// the panel hears nothing.
void EventSystem::HandleEnterExit(Pointer& p, GameObject* newEnter) {
  GameObject* old = p.enter.get();
  if (old == newEnter) return;
  PointerEventData& e = p.data;
  // The nearest object above both (or null): it and its ancestors stay entered.
  Transform* common = nullptr;
  if (old && newEnter)
    for (Transform* t = old->transform(); t && !common; t = t->parent())
      if (newEnter->transform()->IsChildOf(t)) common = t;
  for (Transform* t = old ? old->transform() : nullptr; t && t != common; t = t->parent())
    ExecuteEvents::Execute<IPointerExitHandler>(t->gameObject(), [&e](IPointerExitHandler& h) { h.OnPointerExit(e); });
  // Changed between the two walks, so exit handlers still read the old object in pointerEnter and
  // enter handlers read the new one.
  p.enter = newEnter;
  e.pointerEnter = newEnter;
  for (Transform* t = newEnter ? newEnter->transform() : nullptr; t && t != common; t = t->parent())
    ExecuteEvents::Execute<IPointerEnterHandler>(t->gameObject(), [&e](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void EventSystem::ReleaseAll() {
  for (Pointer& p : m_pointers) {
    if (!p.inUse) continue;
    SyncRefs(p);
    if (p.pressed) Release(p, nullptr, true);
    HandleEnterExit(p, nullptr);
    p.inUse = false;
  }
}

}  // namespace ovalon
