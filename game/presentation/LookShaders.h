#pragma once
// The CPU forms of the game's own surface looks (the window's forms are in app/GameShaders.cpp):
//   "Ovalon/Painted"  opaque, main texture x main colour x vertex colour (the colours carry their own
//                     shading), under the pickups' light: the powerup boxes with their icons
//   "Ovalon/Gold"     polished metal: lit between "_ShadeColor" (the side away from the light) and "_LitColor",
//                     with a highlight ("_HighlightColor") and a bright rim, times the main texture, under the
//                     pickups' light
// The pickups' light follows the time of day as the stadium's does: the ambient light, the sun (or moon) by
// its height and the floodlights where the pickup stands, with a glow of their own (kPickupGlow) so that a
// coin or a box still reads as one in the dark. By day it is full light and changes nothing.
// Register() is cheap after the first call; every template that names one of them calls it.
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace ovalon::LookShaders {

inline constexpr std::string_view Painted = "Ovalon/Painted";
inline constexpr std::string_view Gold = "Ovalon/Gold";
inline constexpr std::string_view LitColor = "_LitColor";
inline constexpr std::string_view ShadeColor = "_ShadeColor";
inline constexpr std::string_view HighlightColor = "_HighlightColor";

// The share of a pickup's colour it keeps in no light at all.
inline constexpr float kPickupGlow = 0.3f;

// What a pickup's colour is multiplied by at world point `p` under the current lighting globals.
Color PickupLight(Vector3 p);

void Register();

}  // namespace ovalon::LookShaders
