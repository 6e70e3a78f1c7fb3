/*
 * Builds the plates, buttons and outlined labels that the run screens' layouts are assembled from,
 * and plays their click. The builders add components to UI objects and return the one that callers
 * go on to adjust.
 */
#include "game/scenes/RunScreensWidgets.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/presentation/GameClips.h"
#include "game/presentation/MenuSounds.h"

namespace ovalon::RunScreensWidgets {

GameObject* Panel(const char* name, Transform* parent) {
  GameObject* go = CreateUIObject(name, parent);
  go->GetComponent<RectTransform>()->Stretch();
  return go;
}

Image* Plate(GameObject* go, Color color) {
  Image* image = go->AddComponent<Image>();
  image->color = color;
  // A plate is only a picture, so it must not take the touches meant for a button.
  image->raycastTarget = false;
  return image;
}

// The edge is the object's own image and the fill a child inset by `width`: 200 x 60 with width 2
// leaves a 196 x 56 face. The face is returned, not the edge.
Image* EdgedPlate(GameObject* go, Color fill, Color edge, float width) {
  Plate(go, edge);
  GameObject* face = CreateUIObject("Face", go->transform());
  face->GetComponent<RectTransform>()->Stretch(width, width, width, width);
  return Plate(face, fill);
}

Button* MakeButton(GameObject* go, Color face, Image** faceOut) {
  Image* image = go->AddComponent<Image>();
  image->color = face;
  Button* button = go->AddComponent<Button>();
  button->targetGraphic = image;
  button->colors.highlightedColor = {1.0f, 0.92f, 0.85f, 1};
  button->colors.pressedColor = {0.75f, 0.7f, 0.65f, 1};
  button->colors.selectedColor = Color::white();
  // Callers may replace this look afterwards, as the Continue button does.
  button->colors.disabledColor = {0.45f, 0.45f, 0.45f, 0.6f};
  if (faceOut) *faceOut = image;
  return button;
}

Button* CaptionedButton(const char* name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size,
                        const char* caption, int fontSize, Color face, Color ink) {
  GameObject* go = CreateUIObject(name, parent, anchor, position, size);
  Button* button = MakeButton(go, face);
  AddLabel(CreateUIObject("Caption", go->transform(), {0.5f, 0.5f}, {0, 0}, size), caption, fontSize, ink,
           FontStyle::Bold);
  return button;
}

Text* Outlined(Text* label, float width) {
  // Null passes through, so the call can wrap AddLabel directly.
  if (label) {
    label->outlineWidth = width;
    label->outlineColor = {0.02f, 0.02f, 0.04f, 0.85f};
  }
  return label;
}

void PlayClick() {
  // Without a MenuSounds instance the click is silently skipped.
  if (MenuSounds::instance) MenuSounds::instance->PlayClip(GameClips::Get().click);
}

}  // namespace ovalon::RunScreensWidgets
