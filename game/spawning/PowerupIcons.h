#pragma once
// The powerup boxes' faces, painted in code: one cell per powerup (repair, metal, bomb, shrink, multiplier,
// ice, magnet, turbo) and one for the mystery box, each a bevelled panel in the powerup's colour with its
// icon in white, outlined dark so it reads from afar. Every picture is a pure function of the colours.
#include <array>
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Texture2D;

namespace PowerupIcons {

inline constexpr int kIcons = 9;      // the eight powerups, then the mystery box
inline constexpr int kColumns = 3;    // cells across (and down) the atlas
inline constexpr int kCell = 64;      // texels per cell side

// The atlas of every face; `colours` are the eight powerups' (the mystery face is painted in all of them).
std::shared_ptr<Texture2D> Atlas(const std::array<Color, 8>& colours);
// Where cell `icon`'s (u, v) in [0, 1] lies in the atlas (a texel's margin keeps neighbours from bleeding).
Vector2 CellUV(int icon, Vector2 uv);
// How much of the icon covers the point (x, y) of a cell, both in [-1, 1]: 1 inside, 0 outside, with a soft
// edge `blur` wide; `outline` grows the shape by that much (for the dark rim round it).
float Coverage(int icon, float x, float y, float blur, float outline = 0.0f);

}  // namespace PowerupIcons

}  // namespace ovalon
