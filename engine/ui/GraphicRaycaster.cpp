/*
 * Walks a root canvas's objects, tests their graphics against a screen point and appends the hits
 * to the caller's list. The walk meets graphics in drawing order, so the new hits are turned round
 * at the end. Enabling and disabling add the raycaster to UISystem and take it out.
 */
#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UIWalk.h"

namespace ovalon {

Canvas* GraphicRaycaster::canvas() const {
  RectTransform* rt = RectTransform::Of(gameObject());
  return rt ? rt->canvasHere() : nullptr;
}

void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<RaycastResult>& out) {
  if (!isActiveAndEnabled() || isInputHeld()) return;
  Canvas* c = canvas();
  if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) return;
  const size_t first = out.size();
  int depth = 0;
  auto visit = [&](GameObject& go, RectTransform* rt, const detail::UIWalkState& s) {
    if (!rt || !(rt->kinds() & UIBehaviour::kGraphic)) return;
    for (UIBehaviour* b : rt->behaviours()) {
      if (!(b->kinds() & UIBehaviour::kGraphic)) continue;
      auto* g = static_cast<Graphic*>(b);
      // Counted before the hit tests, so graphics that miss take a number too: if only the third
      // one is hit, its depth is 2.
      int d = depth++;
      if (!g->raycastTarget || !s.group.blocksRaycasts || !detail::ClipContains(s, screenPoint)) continue;
      if (!g->Raycast(screenPoint)) continue;
      RaycastResult r;
      r.gameObject = &go;
      r.graphic = g;
      r.module = this;
      r.sortingOrder = c->sortingOrder;
      r.depth = d;
      r.canvasIndex = c->m_enableOrder;
      r.screenPosition = screenPoint;
      out.push_back(r);
    }
  };
  detail::WalkUI(*c->gameObject(), visit);
  // Reverses from `first` on, so results already in the list keep their places.
  std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

void GraphicRaycaster::OnEnableInternal() { UISystem::instance().Add(this); }
void GraphicRaycaster::OnDisableInternal() { UISystem::instance().Remove(this); }

}  // namespace ovalon
