#pragma once
// The CPU forms of the game's own surface looks (the window's forms are in app/GameShaders.cpp):
//   "Ovalon/Painted"  opaque, main texture x main colour x vertex colour, unlit (the colours carry their
//                     own shading): the powerup boxes with their icons
//   "Ovalon/Gold"     polished metal: lit between "_ShadeColor" (the side away from the light) and "_LitColor",
//                     with a highlight ("_HighlightColor") and a bright rim, times the main texture
// Register() is cheap after the first call; every template that names one of them calls it.
#include <string_view>

namespace ovalon::LookShaders {

inline constexpr std::string_view Painted = "Ovalon/Painted";
inline constexpr std::string_view Gold = "Ovalon/Gold";
inline constexpr std::string_view LitColor = "_LitColor";
inline constexpr std::string_view ShadeColor = "_ShadeColor";
inline constexpr std::string_view HighlightColor = "_HighlightColor";

void Register();

}  // namespace ovalon::LookShaders
