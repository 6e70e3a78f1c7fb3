/*
 * Sorts touches into those over the interface and those that steer, and turns the rest into drag
 * and pinch values. Steering and dragging both go through IsOverUI, which asks the installed hit
 * test first and the scene's raycaster otherwise. The raycaster, hit test and held controls share
 * one scene scope, so the latest binding decides which scene's teardown clears them all.
 */
#include "game/core/PlayerInput.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventData.h"
#include "engine/ui/GraphicRaycaster.h"

namespace ovalon {

namespace {
// Kept between calls so that asking allocates nothing once it has grown.
std::vector<RaycastResult>& Hits() {
  static std::vector<RaycastResult> hits = [] {
    std::vector<RaycastResult> v;
    v.reserve(16);
    return v;
  }();
  return hits;
}
}  // namespace

void PlayerInput::Forget(void*) {
  s_graphicRaycaster = nullptr;
  s_searched = false;
  s_uiHitTest = nullptr;
  s_activeSelectables.clear();
}

void PlayerInput::FindGraphicRaycaster() {
  GraphicRaycaster* found = FindObjectOfType<GraphicRaycaster>();
  s_graphicRaycaster = found;
  // Set even when nothing was found, so a scene without a raycaster is not searched again on every
  // touch.
  s_searched = true;
  s_scope.BindTo(found ? found->scene() : SceneManager::activeScene());
}

void PlayerInput::SetUIHitTest(const UIHitTest* hitTest) {
  s_uiHitTest = hitTest;
  s_scope.BindToActiveScene();
}

void PlayerInput::Hold(GameObject* control) {
  // A control is listed once however often it is held, so a single Release is enough.
  if (!control || IsHeld(control)) return;
  s_activeSelectables.push_back(control);
  s_scope.BindTo(control->scene());
}

void PlayerInput::Release(const GameObject* control) {
  auto& held = s_activeSelectables;
  held.erase(std::remove(held.begin(), held.end(), control), held.end());
}

bool PlayerInput::IsHeld(const GameObject* control) {
  const auto& held = s_activeSelectables;
  return std::find(held.begin(), held.end(), control) != held.end();
}

bool PlayerInput::IsOverUI(Vector2 screenPoint) {
  if (s_uiHitTest) return s_uiHitTest->IsOverUI(screenPoint);
  if (!s_graphicRaycaster && !s_searched) FindGraphicRaycaster();
  GraphicRaycaster* raycaster = s_graphicRaycaster.get();
  if (!raycaster) return false;
  std::vector<RaycastResult>& hits = Hits();
  // The list is shared between calls, so hits from the previous point must go first.
  hits.clear();
  raycaster->Raycast(screenPoint, hits);
  return !hits.empty();
}

int PlayerInput::CountTouchesNotOverUI() {
  int counted = 0;
  const int n = Input::touchCount();
  for (int i = 0; i < n; ++i) {
    const Touch touch = Input::GetTouch(i);
    // A finger lifted in this frame no longer holds the car in the turn.
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) continue;
    if (!IsOverUI(touch.position)) ++counted;
  }
  return counted;
}

bool PlayerInput::IsSteering() { return CountTouchesNotOverUI() > 0 || Input::GetKey(Key::Space); }

Vector3 PlayerInput::GetDragInput(Vector2 lastTouch0, int lastTouchCount, float lastDistance, Vector2& nextTouch0,
                                  int& nextTouchCount, float& nextDistance) {
  Vector3 r{};
  const int n = Input::touchCount();
  bool overUI = false;
  // One finger on the interface, even one lifting in this frame, cancels the whole gesture; the
  // zero count below makes the next frame start afresh.
  for (int i = 0; i < n && !overUI; ++i) overUI = IsOverUI(Input::GetTouch(i).position);
  if (n == 0 || overUI) {
    nextTouchCount = 0;
    nextTouch0 = lastTouch0;
    nextDistance = 0;
    return r;
  }
  const float width = static_cast<float>(Screen::width() > 0 ? Screen::width() : 1);
  const Vector2 p = Input::GetTouch(0).position;
  if (n == 1) {
    if (lastTouchCount == 1) {
      // At width 1000, a finger going from x 500 to 400 gives 0.1. The vertical part is divided by
      // the width too, so equal finger travel weighs the same on both axes.
      r.x = -(p.x - lastTouch0.x) / width;
      r.y = -(p.y - lastTouch0.y) / width;
    }
    nextTouch0 = p;
    nextDistance = 0;
    nextTouchCount = 1;
    return r;
  }
  const Vector2 p1 = Input::GetTouch(1).position;
  const float d = (p / width - p1 / width).magnitude();
  // Without a previous two-finger frame the last distance is 0, and the whole finger gap would
  // come out as a jump.
  if (lastTouchCount >= 2) r.z = d - lastDistance;
  nextDistance = d;
  nextTouchCount = n;
  // The old point can stay: when one finger remains, the last count is not 1, so that frame only
  // records its position.
  nextTouch0 = lastTouch0;
  return r;
}

Vector2 PlayerInput::GetFirstTouch() { return Input::touchCount() > 0 ? Input::GetTouch(0).position : Vector2{}; }

}  // namespace ovalon
