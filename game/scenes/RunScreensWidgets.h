#pragma once
// Small builders for the screens' widgets: a rectangle placed by one anchor, a stretched panel, a label, a
// flat plate and a push button with the game's colours.
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/ui/Text.h"

namespace ovalon {

class Button;
class GameObject;
class Image;
class Transform;

namespace RunScreensWidgets {

inline const Color kWhite = Color::white();
inline const Color kInk{0.12f, 0.08f, 0.04f, 1};
inline const Color kShade{0.05f, 0.06f, 0.1f, 0.55f};
inline const Color kPlateEdge{0.85f, 0.88f, 0.95f, 0.35f};
inline const Color kOrange{0.96f, 0.58f, 0.12f, 1};
inline const Color kSlate{0.2f, 0.22f, 0.28f, 0.9f};
inline const Color kGold{1.0f, 0.85f, 0.35f, 1};
inline const Color kRed{1.0f, 0.35f, 0.25f, 1};

// A rectangle covering the parent.
GameObject* Panel(const char* name, Transform* parent);
Image* Plate(GameObject* go, Color color);
// A plate with a thin light edge, so that it stands out against a dark sky as well as a bright one: the object
// shows the edge, a first child "Face" inset by `width` the fill (add the plate's contents after it).
Image* EdgedPlate(GameObject* go, Color fill, Color edge = kPlateEdge, float width = 2.0f);
// A button with a plain face and a caption over it.
Button* MakeButton(GameObject* go, Color face, Image** faceOut = nullptr);
Button* CaptionedButton(const char* name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size,
                        const char* caption, int fontSize, Color face, Color ink);
// A dark outline round a label's glyphs, so that it reads on a bright picture; returns the label.
Text* Outlined(Text* label, float width = 2.0f);
// The menus' click.
void PlayClick();

}  // namespace RunScreensWidgets
}  // namespace ovalon
