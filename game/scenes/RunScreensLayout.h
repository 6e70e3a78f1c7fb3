#pragma once
// The layouts of the run's screens on a canvas of at least 760 x 720 units (see ScreenFit), with narrow places
// for the widgets that need them: the gameplay screen with the run's
// overlay, the pause screen and the run-ended screen.
#include "engine/ui/Sprite.h"

namespace ovalon {

class GameObject;
class RunScreens;
class Scene;
class Transform;
struct MenuObjects;

namespace RunScreensLayout {

// The oil under the overlay, the overlay (put away until "Go!") with the powerup slots, and the pause
// button. Fills the overlay's fields of `out`.
GameObject* BuildGameplay(Scene& scene, Transform* ui, RunScreens& screens, MenuObjects& out);
GameObject* BuildPause(Transform* ui, RunScreens& screens, MenuObjects& out);
// The summary, the badge, the resume offer and the way on. Fills the badge's and the offer's fields of
// `out` and the screen's labels of `screens`.
GameObject* BuildRunEnded(Transform* ui, RunScreens& screens, MenuObjects& out);
// Dark oil blots round the screen's edges (the middle stays clear), on a transparent picture.
SpritePtr OilSplatSprite();

}  // namespace RunScreensLayout
}  // namespace ovalon
