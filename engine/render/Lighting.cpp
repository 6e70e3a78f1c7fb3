/*
 * Stores the scene's light in the global shader properties and evaluates it for a surface. Setters
 * write the globals and getters read them back, putting a default in place of each missing value.
 * The two evaluation functions work purely on the values passed in, so a caller can fetch the
 * light once and use it for many vertices.
 */
#include "engine/render/Lighting.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Shader.h"

namespace ovalon::Lighting {

namespace {

struct Ids {
  int direction = Shader::PropertyToID(LightDirection);
  int color = Shader::PropertyToID(LightColor);
  int sky = Shader::PropertyToID(AmbientSky);
  int equator = Shader::PropertyToID(AmbientEquator);
  int ground = Shader::PropertyToID(AmbientGround);
  int flood = Shader::PropertyToID(FloodLightColor);
  int area = Shader::PropertyToID(FloodLightArea);
};
// The ids are looked up on first use and then kept, so later calls need no lookup by name.
const Ids& ids() {
  static const Ids i;
  return i;
}

Color Or(const Color* c, Color fallback) { return c ? *c : fallback; }

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

}  // namespace

void SetAmbient(Color sky, Color equator, Color ground) {
  Shader::SetGlobalColor(ids().sky, sky);
  Shader::SetGlobalColor(ids().equator, equator);
  Shader::SetGlobalColor(ids().ground, ground);
}

void SetAmbient(Color flat) { SetAmbient(flat, flat, flat); }

void SetDirectionalLight(Vector3 direction, Color color) {
  Shader::SetGlobalVector(ids().direction, {direction.x, direction.y, direction.z, 0});
  Shader::SetGlobalColor(ids().color, color);
}

void SetFloodlight(Color color, Vector4 area) {
  Shader::SetGlobalColor(ids().flood, color);
  Shader::SetGlobalVector(ids().area, area);
}

Ambient GetAmbient() {
  const PropertyBlock& g = Shader::globals();
  return {Or(g.FindColor(ids().sky), kDefaultAmbient), Or(g.FindColor(ids().equator), kDefaultAmbient),
          Or(g.FindColor(ids().ground), kDefaultAmbient)};
}

Flood GetFloodlight() {
  const PropertyBlock& g = Shader::globals();
  const Vector4* area = g.FindVector(ids().area);
  return {Or(g.FindColor(ids().flood), Color{0, 0, 0, 1}), area ? *area : Vector4{0, 0, 0, 0}};
}

Vector3 GetDirection() {
  const Vector4* d = Shader::globals().FindVector(ids().direction);
  return d ? d->xyz() : kDefaultDirection;
}

Color AmbientAt(const Ambient& a, Vector3 n) {
  // The normal's height is the blend weight: n.y = 0.25 gives three quarters equator and one
  // quarter sky. The cap at 1 keeps a slightly overlong normal from overshooting the end colour.
  return n.y >= 0 ? Mix(a.equator, a.sky, std::min(n.y, 1.0f)) : Mix(a.equator, a.ground, std::min(-n.y, 1.0f));
}

Color FloodAt(const Flood& f, Vector3 p, Vector3 n) {
  // The radii are divisors, and a fade above 1 keeps the falloff's divisor positive. The default
  // area of zeros therefore means no floodlight.
  if (!(f.area.x > 0 && f.area.y > 0 && f.area.z > 1)) return {0, 0, 0, 1};
  const float dx = p.x / f.area.x, dz = p.z / f.area.y;
  const float d = std::sqrt(dx * dx + dz * dz);
  // Distance d is 1 on the ellipse's edge. With fade 2, d = 1.5 gives 0.5; an upward normal keeps
  // all of that, while a sideways or downward one keeps 0.45 of it, or 0.225. Inside the ellipse
  // the clamp holds the falloff at 1.
  const float k = std::clamp((f.area.z - d) / (f.area.z - 1.0f), 0.0f, 1.0f) * (0.45f + 0.55f * std::max(n.y, 0.0f));
  return {f.color.r * k, f.color.g * k, f.color.b * k, 1.0f};
}

}  // namespace ovalon::Lighting
