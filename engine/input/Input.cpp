/*
 * Turns the raw events of an input source into values that hold still for a whole frame. One State
 * object is both the sink the source reports to and the engine system whose begin-frame hook calls
 * Latch. Latch clears last frame's edges, polls the source, which calls back into the event
 * handlers, and then copies the live contacts into the touches array. The static Input getters
 * read that same State, so an event shows up in GetTouch only after the next Latch.
 */
#include "engine/input/Input.h"

#include <bitset>

#include "engine/core/Engine.h"

namespace ovalon {

namespace {

// A finger being tracked across frames. It keeps its slot after release until reportedEnd shows
// that the game has been told.
struct Contact {
  int id = 0;
  Vector2 position;
  Vector2 lastPosition;
  bool began = false;
  bool ended = false;
  bool canceled = false;
  bool reportedEnd = false;
};

struct State final : InputEvents, EngineSystem {
  InputSource* source = nullptr;
  bool registered = false;
  bool mouseAsTouch = true;
  std::bitset<kKeyCount> held, down, up;
  bool mouseHeld[3] = {}, mouseDown[3] = {}, mouseUp[3] = {};
  Vector2 mouse;
  Vector2 scroll;
  Contact contacts[Input::kMaxTouches];
  int contactCount = 0;
  Touch touches[Input::kMaxTouches];
  int touchCount = 0;

  static size_t K(Key k) { return static_cast<size_t>(k); }
  static bool ValidKey(Key k) { return k > Key::None && k < Key::Count; }

  // Skips finished contacts, so an id that goes down, up and down again within one frame opens a
  // second contact instead of reviving the first.
  Contact* Find(int id) {
    for (int i = 0; i < contactCount; ++i)
      if (contacts[i].id == id && !contacts[i].ended && !contacts[i].canceled) return &contacts[i];
    return nullptr;
  }

  void KeyDown(Key k) override {
    // A repeated press of a held key is ignored, so down marks only the change. A tap between two
    // latches leaves held false but sets both down and up.
    if (!ValidKey(k) || held[K(k)]) return;
    held[K(k)] = true;
    down[K(k)] = true;
  }
  void KeyUp(Key k) override {
    if (!ValidKey(k) || !held[K(k)]) return;
    held[K(k)] = false;
    up[K(k)] = true;
  }
  void PointerDown(int id, Vector2 p) override {
    if (Contact* c = Find(id)) {
      c->position = p;
      return;
    }
    // With all slots taken the new finger is ignored, and its later moves and release find no
    // contact and do nothing.
    if (contactCount == Input::kMaxTouches) return;
    Contact& c = contacts[contactCount++];
    c = Contact{};
    c.id = id;
    c.position = c.lastPosition = p;
    c.began = true;
  }
  void PointerMove(int id, Vector2 p) override {
    if (Contact* c = Find(id)) c->position = p;
  }
  void PointerUp(int id, Vector2 p) override {
    if (Contact* c = Find(id)) {
      c->position = p;
      c->ended = true;
    }
  }
  void PointerCancel(int id) override {
    if (Contact* c = Find(id)) c->canceled = true;
  }
  void MouseMove(Vector2 p) override {
    mouse = p;
    if (mouseAsTouch && mouseHeld[0]) PointerMove(Input::kMouseFingerId, p);
  }
  void MouseButton(int b, bool isDown) override {
    if (b < 0 || b > 2 || mouseHeld[b] == isDown) return;
    mouseHeld[b] = isDown;
    (isDown ? mouseDown : mouseUp)[b] = true;
    if (b == 0 && mouseAsTouch) {
      // The button event carries no position, so the touch starts at the last reported mouse
      // position; a source must report the move before the press.
      if (isDown) PointerDown(Input::kMouseFingerId, mouse);
      else PointerUp(Input::kMouseFingerId, mouse);
    }
  }

  void MouseScroll(Vector2 delta) override { scroll = scroll + delta; }

  void Latch() {
    // Edges and scroll must be cleared before the poll, because the handlers set them again during
    // it.
    scroll = Vector2{};
    down.reset();
    up.reset();
    for (int b = 0; b < 3; ++b) mouseDown[b] = mouseUp[b] = false;
    // Touches reported as ended last frame go; the others start the frame where they were.
    int kept = 0;
    for (int i = 0; i < contactCount; ++i) {
      if (contacts[i].reportedEnd) continue;
      // Compacts in place: kept never passes i, so no unread contact is overwritten and the order
      // of touches stays the same.
      contacts[kept] = contacts[i];
      contacts[kept].lastPosition = contacts[kept].position;
      contacts[kept].began = false;
      ++kept;
    }
    contactCount = kept;
    if (source) source->Poll(*this);
    touchCount = 0;
    for (int i = 0; i < contactCount; ++i) {
      Contact& c = contacts[i];
      Touch& t = touches[touchCount++];
      t.fingerId = c.id;
      t.position = c.position;
      t.deltaPosition = c.position - c.lastPosition;
      // Began is tested first so that a quick tap is seen in full: down and up in frame 1 gives
      // Began, frame 2 gives Ended, and frame 3 drops the contact.
      if (c.began) {
        t.phase = TouchPhase::Began;  // an end in the same frame is reported next frame
      } else if (c.canceled) {
        t.phase = TouchPhase::Canceled;
        c.reportedEnd = true;
      } else if (c.ended) {
        t.phase = TouchPhase::Ended;
        c.reportedEnd = true;
      } else {
        t.phase = c.position == c.lastPosition ? TouchPhase::Stationary : TouchPhase::Moved;
      }
    }
  }

  void Clear() {
    held.reset();
    down.reset();
    up.reset();
    for (int b = 0; b < 3; ++b) mouseHeld[b] = mouseDown[b] = mouseUp[b] = false;
    scroll = Vector2{};
    // The mouse position, source and settings survive. A key still physically held reads as up,
    // and its release is ignored until it is pressed again.
    contactCount = touchCount = 0;
  }

  void OnBeginFrame() override { Latch(); }
  void OnReset() override { Clear(); }
};

State& S() {
  static State state;
  return state;
}

}  // namespace

void Input::SetSource(InputSource* source) {
  State& s = S();
  s.source = source;
  // The system is added once; later calls only swap the source. With a null source Latch still
  // runs, clearing edges and ageing touches.
  if (!s.registered) {
    Engine::AddSystem(&s, -1000);
    s.registered = true;
  }
}
InputSource* Input::source() { return S().source; }
void Input::SetMouseAsTouch(bool enabled) { S().mouseAsTouch = enabled; }
bool Input::mouseAsTouch() { return S().mouseAsTouch; }

int Input::touchCount() { return S().touchCount; }
Touch Input::GetTouch(int index) {
  const State& s = S();
  // An index out of range gives a default Touch, whose phase is Began, so callers should bound
  // their loop by touchCount.
  return index >= 0 && index < s.touchCount ? s.touches[index] : Touch{};
}
// The range check must come first, since the bitset's operator[] does not check its index.
bool Input::GetKey(Key key) { return State::ValidKey(key) && S().held[State::K(key)]; }
bool Input::GetKeyDown(Key key) { return State::ValidKey(key) && S().down[State::K(key)]; }
bool Input::GetKeyUp(Key key) { return State::ValidKey(key) && S().up[State::K(key)]; }
bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().mouseUp[b]; }
Vector2 Input::mousePosition() { return S().mouse; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }
bool Input::anyKey() { return S().held.any(); }
bool Input::anyKeyDown() { return S().down.any(); }
void Input::Latch() { S().Latch(); }
void Input::Clear() { S().Clear(); }

}  // namespace ovalon
