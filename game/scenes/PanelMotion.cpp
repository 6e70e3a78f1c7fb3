/*
 * Adds transition components to widgets and lists them in their panel's group, which then runs
 * them together. Group comes first, and its result is passed to Slide, Fade or FadeColor for each
 * widget.
 */
#include "game/scenes/PanelMotion.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/menus/UITransitionGroup.h"

namespace ovalon::PanelMotion {

namespace {

// With a null group the transition is still added and returned, but no group lists it.
UITransition* Member(UITransitionGroup* group, GameObject* go, TransitionType type) {
  auto* t = go->AddComponent<UITransition>();
  t->TransitionIn = t->TransitionOut = type;
  if (group) group->Transitions.emplace_back(t);
  return t;
}

}  // namespace

UITransitionGroup* Group(GameObject* panel) {
  auto* group = panel->AddComponent<UITransitionGroup>();
  group->InOnEnable = true;
  return group;
}

UITransition* Slide(UITransitionGroup* group, GameObject* go, SlideDirection edge) {
  UITransition* t = Member(group, go, TransitionType::Slide);
  t->DirectionIn = t->DirectionOut = edge;
  return t;
}

UITransition* Fade(UITransitionGroup* group, GameObject* go) {
  // An existing canvas group is reused.
  if (!go->GetComponent<CanvasGroup>()) go->AddComponent<CanvasGroup>();
  UITransition* t = Member(group, go, TransitionType::CanvasGroupFade);
  t->StartAlphaIn = t->EndAlphaOut = 0;
  t->EndAlphaIn = t->StartAlphaOut = 1;
  return t;
}

UITransition* FadeColor(UITransitionGroup* group, Image* image) {
  UITransition* t = Member(group, image->gameObject(), TransitionType::GraphicFade);
  // The colour is captured here, so the image needs its final colour before this call. Clear keeps
  // the same red, green and blue, so only the alpha moves.
  const Color shown = image->color;
  const Color clear{shown.r, shown.g, shown.b, 0};
  t->StartColorIn = t->EndColorOut = clear;
  t->EndColorIn = t->StartColorOut = shown;
  t->FadeGraphic = image;
  return t;
}

}  // namespace ovalon::PanelMotion
