#pragma once
// Colour functions shared by the game's bars and transitions.
#include <cmath>

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"

namespace ovalon {

class ColorHelpers {
 public:
  // The standard HSV to RGB conversion; hue in [0, 1] for 0 to 360 degrees.
  static Color HSVToRGB(float h, float s, float v, float alpha = 1.0f) {
    h = h - std::floor(h);
    const float c = v * s;
    const float hh = h * 6.0f;
    const float x = c * (1.0f - std::fabs(std::fmod(hh, 2.0f) - 1.0f));
    float r = 0, g = 0, b = 0;
    if (hh < 1) { r = c; g = x; }
    else if (hh < 2) { r = x; g = c; }
    else if (hh < 3) { g = c; b = x; }
    else if (hh < 4) { g = x; b = c; }
    else if (hh < 5) { r = x; b = c; }
    else { r = c; b = x; }
    const float m = v - c;
    return {r + m, g + m, b + m, alpha};
  }
  // Red when empty, green when full: hue progress / 3, saturation 0.5, value 0.8.
  static Color GetFillRedToGreen(float progress) { return HSVToRGB(progress / 3.0f, 0.5f, 0.8f); }
  // Blends two colours by SmoothStep(0, 1, t).
  static Color SmoothStep(Color a, Color b, float t) { return Color::Lerp(a, b, Mathf::SmoothStep(0.0f, 1.0f, t)); }
};

}  // namespace ovalon
