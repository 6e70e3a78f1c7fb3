#pragma once
// How the run screens' panels and the run's overlay move: each panel carries a transition group that brings
// its widgets in whenever it is shown, and each widget slides from a screen edge or fades. A widget that
// ScreenFit moves between its wide and narrow places fades rather than slides (a slide returns to the place
// it started from).
#include "game/menus/UITransition.h"

namespace ovalon {

class GameObject;
class Image;
class UITransitionGroup;

namespace PanelMotion {

// The group on `panel`; it transitions in each time the panel is shown.
UITransitionGroup* Group(GameObject* panel);
// `go` slides in from `edge` and leaves the same way.
UITransition* Slide(UITransitionGroup* group, GameObject* go, SlideDirection edge);
// `go` and everything under it fade in and out (through a canvas group on it).
UITransition* Fade(UITransitionGroup* group, GameObject* go);
// `image` fades in from clear to its colour and back out.
UITransition* FadeColor(UITransitionGroup* group, Image* image);

}  // namespace PanelMotion
}  // namespace ovalon
