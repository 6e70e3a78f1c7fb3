/*
 * Puts a single transition on a menu panel and wraps it in a group on the same object. Fade and
 * Slide return that group to the caller, and Of finds it again later from the panel alone.
 */
#include "game/scenes/PanelTransitions.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "game/menus/UITransitionGroup.h"

namespace ovalon::PanelTransitions {

namespace {

// Doesn't look for an earlier group, so a panel should go through Fade or Slide only once.
UITransitionGroup* Group(GameObject* panel, UITransition* member) {
  auto* group = panel->AddComponent<UITransitionGroup>();
  group->Transitions.push_back(member);
  return group;
}

}  // namespace

UITransitionGroup* Fade(GameObject* panel) {
  if (!panel->GetComponent<CanvasGroup>()) panel->AddComponent<CanvasGroup>();
  auto* t = panel->AddComponent<UITransition>();
  t->TransitionIn = t->TransitionOut = TransitionType::CanvasGroupFade;
  return Group(panel, t);
}

UITransitionGroup* Slide(GameObject* panel, SlideDirection in, SlideDirection out) {
  auto* t = panel->AddComponent<UITransition>();
  t->TransitionIn = t->TransitionOut = TransitionType::Slide;
  // Entry and exit edges are separate, so a panel can leave on the side opposite to its entry.
  t->DirectionIn = in;
  t->DirectionOut = out;
  return Group(panel, t);
}

UITransitionGroup* Of(GameObject* panel) { return panel ? panel->GetComponent<UITransitionGroup>() : nullptr; }

}  // namespace ovalon::PanelTransitions
