#pragma once
// How the menus' panels come and go: each panel gets one transition group (it enters each time it is shown)
// with one transition on the panel itself, a fade of the whole panel or a slide from and to a screen edge.
// The panels are stretched over the canvas, so a slide moves everything on them together, whatever places
// the narrow and wide layouts give their widgets.
#include "game/menus/UITransition.h"

namespace ovalon {

class GameObject;
class UITransitionGroup;

namespace PanelTransitions {

// The panel fades in and out (a canvas group on it).
UITransitionGroup* Fade(GameObject* panel);
// The panel slides in from `in` and out towards `out`.
UITransitionGroup* Slide(GameObject* panel, SlideDirection in, SlideDirection out);
// The group of a panel (null when it has none).
UITransitionGroup* Of(GameObject* panel);

}  // namespace PanelTransitions
}  // namespace ovalon
