#pragma once
// The scene's light as the lit shaders read it, all global shader properties:
//   "_LightDirection"  the way the directional light travels (xyz)
//   "_LightColor"      its colour times its intensity
//   "_AmbientSky", "_AmbientEquator", "_AmbientGround"
//                      the three-colour ambient light: a surface facing up gets the sky colour, one facing
//                      sideways the equator colour, one facing down the ground colour, blended between
//   "_FloodLightColor" the stadium floodlight's colour times its intensity (black while it is off), over
//   "_FloodLightArea"  (x radius, z radius, fade, 0): full inside the ellipse round the world's origin,
//                      fading out to `fade` times its size; surfaces facing up catch more of it
// The CPU forms use the functions below; the GL forms have the same in GLSL (GLShaderLibrary).
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace ovalon::Lighting {

inline constexpr std::string_view LightDirection = "_LightDirection";
inline constexpr std::string_view LightColor = "_LightColor";
inline constexpr std::string_view AmbientSky = "_AmbientSky";
inline constexpr std::string_view AmbientEquator = "_AmbientEquator";
inline constexpr std::string_view AmbientGround = "_AmbientGround";
inline constexpr std::string_view FloodLightColor = "_FloodLightColor";
inline constexpr std::string_view FloodLightArea = "_FloodLightArea";

// What a scene without a light of its own is lit by.
inline constexpr Vector3 kDefaultDirection{0.3f, -1.0f, 0.5f};
inline constexpr Color kDefaultAmbient{0.25f, 0.25f, 0.25f, 1.0f};

struct Ambient {
  Color sky = kDefaultAmbient, equator = kDefaultAmbient, ground = kDefaultAmbient;
};
struct Flood {
  Color color{0, 0, 0, 1};
  Vector4 area{0, 0, 0, 0};
};

void SetAmbient(Color sky, Color equator, Color ground);
// One colour from every side.
void SetAmbient(Color flat);
void SetDirectionalLight(Vector3 direction, Color color);
void SetFloodlight(Color color, Vector4 area);

// What the globals hold now (the defaults where they hold nothing).
Ambient GetAmbient();
Flood GetFloodlight();
Vector3 GetDirection();

// The ambient light on a surface with the unit world normal `n`.
Color AmbientAt(const Ambient& a, Vector3 n);
// The floodlight on a surface at world point `p` with the unit normal `n`.
Color FloodAt(const Flood& f, Vector3 p, Vector3 n);

}  // namespace ovalon::Lighting
