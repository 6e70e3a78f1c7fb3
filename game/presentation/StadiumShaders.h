#pragma once
// The CPU forms of the looks that follow the time of day (the window's forms are in app/GameShaders.cpp):
//   "Ovalon/Sky"      the sky dome: "_HorizonColor" at the horizon deepening to "_TopColor" overhead (by
//                     the height of the dome's own vertices); the window adds stars as "_NightBlend" rises
//   "Ovalon/Sun"      a round disc in "_Color" with a soft rim ("_Edge": where the rim starts, as a fraction
//                     of the radius; 0 is a glow fading from the middle), alpha blended behind everything
//   "Ovalon/Flare"    the same round glow added onto what lies behind, times "_NightBlend": lamps at night
//   "Ovalon/FloodlightShadow"  vertex colours multiplied onto what lies below (white leaves it as it is),
//                     the darker the later the night ("_NightBlend")
//   "Ovalon/Scenery"  main texture x main colour, lit by the ambient light from above and the sides and by
//                     the sun's height: the hills, the mountains and the fields round the stadium darken with
//                     the day's light
// Register() is cheap after the first call.
#include <string_view>

namespace ovalon::StadiumShaders {

inline constexpr std::string_view Sky = "Ovalon/Sky";
inline constexpr std::string_view Sun = "Ovalon/Sun";
inline constexpr std::string_view Flare = "Ovalon/Flare";
inline constexpr std::string_view Shadow = "Ovalon/FloodlightShadow";
inline constexpr std::string_view Scenery = "Ovalon/Scenery";
inline constexpr std::string_view Edge = "_Edge";
// Render queues: the sky first, the sun and moon on it, the shadows on the ground after every opaque
// surface and before anything see-through.
inline constexpr int SkyQueue = 1000;
inline constexpr int SunQueue = 1010;
inline constexpr int ShadowQueue = 2550;

// How much of a shadow's darkness shows by day (all of it at full night).
inline constexpr float kDayShadowStrength = 0.6f;

void Register();

}  // namespace ovalon::StadiumShaders
