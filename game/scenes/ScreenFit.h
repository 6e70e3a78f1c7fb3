#pragma once
// Keeps the screens readable on every window shape, from 9:16 portrait to 21:9: the canvas scales so that
// a design area of at least kMinWidth x kMinHeight units fits the screen (one unit stays one pixel on the
// 1280 x 720 window), and on a canvas narrower than kWideWidth the widgets that would run into one another
// move to their narrow places (the HUD's score under the health bar and the cash, the menu's cash below
// the title, the hint lines on two lines).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Canvas;
class RectTransform;

class ScreenFit : public Behaviour {
 public:
  static constexpr float kMinWidth = 760.0f;
  static constexpr float kMinHeight = 720.0f;
  // The widest layout's width: below it the narrow places apply.
  static constexpr float kWideWidth = 1180.0f;

  struct Place {
    RectTransform* rect = nullptr;
    Vector2 widePosition, wideSize;
    Vector2 narrowPosition, narrowSize;
  };

  Canvas* canvas = nullptr;

  // Pixels per canvas unit for a screen of w x h pixels.
  static float ScaleFor(float w, float h);
  // A widget that moves on a narrow canvas (its wide place is where it stands now).
  void AddPlace(RectTransform* rect, Vector2 narrowPosition, Vector2 narrowSize);
  // The canvas is narrower than the widest layout.
  bool narrow() const { return m_narrow; }

  // Applies the scale and the places for the current screen (every frame; only a change does anything).
  void Apply();
  void Update() override { Apply(); }

 private:
  std::vector<Place> m_places;
  Vector2 m_screen{-1, -1};
  bool m_narrow = false;
};

}  // namespace ovalon
