#include "game/menus/UITransitionGroup.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/GraphicRaycaster.h"

namespace ovalon {

void UITransitionGroup::TransitionIn(Callback done) { Begin(TransitionState::In, std::move(done)); }

void UITransitionGroup::TransitionOut(Callback done) { Begin(TransitionState::Out, std::move(done)); }

void UITransitionGroup::TransitionOutWithoutCheck() {
  if (gameObject()->activeInHierarchy() && enabled()) TransitionOut();
}

void UITransitionGroup::Begin(TransitionState state, Callback done) {
  Hold();
  for (const ObjectRef<UITransition>& member : Transitions)
    if (UITransition* t = member.get()) t->SetState(state);
  if (done) m_callbacks.push_back(std::move(done));
  m_running = true;
  // Nothing to wait for (no members, or none of them shown): over at once.
  if (AllFinished()) Finish();
}

bool UITransitionGroup::AllFinished() const {
  for (const ObjectRef<UITransition>& member : Transitions) {
    const UITransition* t = member.get();
    // A member that is switched off does not move on; it does not keep the canvas deaf either.
    if (t && t->isActiveAndEnabled() && t->isRunning()) return false;
  }
  return true;
}

void UITransitionGroup::LateUpdate() {
  if (m_running && AllFinished()) Finish();
}

void UITransitionGroup::Finish() {
  m_running = false;
  Release();
  if (m_callbacks.empty()) return;
  // A callback may start this group again: its callbacks go to the spare buffer, not into this loop.
  std::vector<Callback> calling;
  calling.swap(m_callbacks);
  m_callbacks.swap(m_spare);
  for (Callback& callback : calling) {
    Callback call = std::move(callback);
    call();
  }
  calling.clear();
  if (m_spare.capacity() < calling.capacity()) m_spare.swap(calling);
}

void UITransitionGroup::Abandon() {
  m_running = false;
  m_callbacks.clear();
  Release();
}

void UITransitionGroup::Hold() {
  if (m_held) return;
  if (!graphicRaycaster) graphicRaycaster = GetComponentInParent<GraphicRaycaster>();
  if (GraphicRaycaster* raycaster = graphicRaycaster.get()) {
    raycaster->HoldInput();
    m_held = raycaster;
  }
}

void UITransitionGroup::Release() {
  if (GraphicRaycaster* raycaster = m_held.get()) raycaster->ReleaseInput();
  m_held = nullptr;
}

void UITransitionGroup::OnEnable() {
  if (InOnEnable) TransitionIn();
}

void UITransitionGroup::OnDisable() { Abandon(); }

void UITransitionGroup::OnDestroy() { Abandon(); }

}  // namespace ovalon
