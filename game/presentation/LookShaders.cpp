/*
 * Registers two CPU shader programs, painted and gold, whose colours are worked out per vertex
 * from the scene's ambient light, sun and floodlight. Each program's setup reads the lighting once
 * per draw and packs it into the draw state; its vertex stage unpacks it and evaluates it at the
 * vertex's world position. PickupLight gives the same factor for a single point without a draw,
 * reading the globals afresh on each call. Register has to run before either look can be found in
 * the shader library.
 */
#include "game/presentation/LookShaders.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace ovalon::LookShaders {

namespace {

// The light of a draw, read once in its set-up.
struct PickupLighting {
  Color base;  // ambient from above and the sides, and the sun by its height
  Lighting::Flood flood;
};

// Falls back to a white sun when the global light colour has not been set.
PickupLighting ReadLighting() {
  static const int lightId = Shader::PropertyToID(Lighting::LightColor);
  const Color* light = Shader::globals().FindColor(lightId);
  const Color sun = light ? *light : Color::white();
  // The light direction points away from the sun, so its negated y is the sun's height: 1 straight
  // overhead, 0 at the horizon. The max keeps a sun below the horizon from subtracting light.
  const float high = std::max(0.0f, -Lighting::GetDirection().normalized().y);
  const Lighting::Ambient a = Lighting::GetAmbient();
  PickupLighting out;
  out.base = {0.5f * (a.sky.r + a.equator.r) + sun.r * high, 0.5f * (a.sky.g + a.equator.g) + sun.g * high,
              0.5f * (a.sky.b + a.equator.b) + sun.b * high, 1.0f};
  out.flood = Lighting::GetFloodlight();
  return out;
}

// Light is taken as falling on an upward-facing surface, so the result depends on position but not
// on the mesh's normals.
Color Factor(const PickupLighting& l, Vector3 p) {
  Color c = l.base;
  // A black floodlight adds nothing, so its evaluation is skipped.
  if (l.flood.color.r > 0 || l.flood.color.g > 0 || l.flood.color.b > 0)
    c = c + Lighting::FloodAt(l.flood, p, Vector3::up());
  // Maps light 0 to kPickupGlow and light 1 or more to 1, so an unlit pickup keeps that share of
  // its colour.
  auto channel = [](float v) { return kPickupGlow + (1.0f - kPickupGlow) * std::clamp(v, 0.0f, 1.0f); };
  return {channel(c.r), channel(c.g), channel(c.b), 1.0f};
}

// Kept in the state's last colour and vector slots and its first three floats, which neither look uses else.
void StoreLighting(DrawState& s) {
  const PickupLighting l = ReadLighting();
  s.userColor[3] = l.base;
  s.userVector[3] = l.flood.area;
  s.user[0] = l.flood.color.r;
  s.user[1] = l.flood.color.g;
  s.user[2] = l.flood.color.b;
}

// Must unpack the slots in the layout StoreLighting wrote; the flood colour's alpha is not stored
// and is filled with 1.
Color FactorAt(const DrawState& s, Vector3 world) {
  return Factor({s.userColor[3], {{s.user[0], s.user[1], s.user[2], 1}, s.userVector[3]}}, world);
}

CpuProgram PaintedProgram() {
  CpuProgram p;
  p.useMainTexture = true;
  p.useMainColor = true;
  p.useVertexColor = true;
  p.setup = [](const Material&, DrawState& s) { StoreLighting(s); };
  p.vertex = [](const DrawState& s, const VertexInput& in, VertexOutput& out) {
    out.clip = s.modelViewProjection * Vector4{in.position, 1.0f};
    out.uv = {in.uv.x * s.mainTextureST.x + s.mainTextureST.z, in.uv.y * s.mainTextureST.y + s.mainTextureST.w};
    const Color k = FactorAt(s, s.model.MultiplyPoint(in.position));
    out.color = {in.color.r * k.r, in.color.g * k.g, in.color.b * k.b, in.color.a};
  };
  return p;
}

// Gold lit per vertex: a ramp from the shade colour to the lit colour by the light's angle, a highlight
// towards the light and a rim where the surface turns away from the eye.
CpuProgram GoldProgram() {
  CpuProgram p;
  p.useMainTexture = true;
  p.useMainColor = false;  // the colours are in the vertex stage's output
  p.useVertexColor = true;
  p.setup = [](const Material& m, DrawState& s) {
    static const int dirId = Shader::PropertyToID("_LightDirection");
    static const int colorId = Shader::PropertyToID(LitColor);
    static const int shadeId = Shader::PropertyToID(ShadeColor);
    static const int highlightId = Shader::PropertyToID(HighlightColor);
    const Vector4* dir = Shader::globals().FindVector(dirId);
    const Vector3 d = dir ? dir->xyz() : Vector3{0.3f, -1.0f, 0.5f};
    // Negated to point from the surface towards the light, as the dot products in the vertex stage
    // expect.
    s.userVector[0] = {(-d).normalized(), 0.0f};
    s.userColor[0] = m.GetColor(colorId);
    s.userColor[1] = m.GetColor(shadeId);
    s.userColor[2] = m.GetColor(highlightId);
    StoreLighting(s);
  };
  p.vertex = [](const DrawState& s, const VertexInput& in, VertexOutput& out) {
    out.clip = s.modelViewProjection * Vector4{in.position, 1.0f};
    out.uv = {in.uv.x * s.mainTextureST.x + s.mainTextureST.z, in.uv.y * s.mainTextureST.y + s.mainTextureST.w};
    const Vector3 world = s.model.MultiplyPoint(in.position);
    const Vector3 n = s.normalMatrix.MultiplyVector(in.normal).normalized();
    const Vector3 l = s.userVector[0].xyz();
    const Vector3 v = (s.cameraPosition - world).normalized();
    const float ndl = std::max(0.0f, Vector3::Dot(n, l));
    // The half-vector highlight is tight: a cosine of 0.9 to the 24th power leaves only about
    // 0.08.
    const float glint = std::pow(std::max(0.0f, Vector3::Dot(n, (l + v).normalized())), 24.0f);
    // 0 where the surface faces the eye, rising to 0.45 where it is edge-on.
    const float rim = std::pow(1.0f - std::fabs(Vector3::Dot(n, v)), 3.0f) * 0.45f;
    const Color lit = s.userColor[0], shade = s.userColor[1], hi = s.userColor[2];
    const Color k = FactorAt(s, world);
    auto channel = [&](float a, float b, float h, float light) {
      // Capped before the scene light is applied, so a strong highlight still darkens with its
      // surroundings.
      return std::min(1.0f, a + (b - a) * ndl + h * (glint + rim)) * light;
    };
    out.color = {channel(shade.r, lit.r, hi.r, k.r), channel(shade.g, lit.g, hi.g, k.g),
                 channel(shade.b, lit.b, hi.b, k.b), 1.0f};
  };
  return p;
}

}  // namespace

Color PickupLight(Vector3 p) { return Factor(ReadLighting(), p); }

void Register() {
  // The static's initialiser runs once, so repeated calls do not register the programs again.
  static const bool registered = [] {
    ShaderLibrary::Register(Painted, PaintedProgram());
    ShaderLibrary::Register(Gold, GoldProgram());
    return true;
  }();
  (void)registered;
}

}  // namespace ovalon::LookShaders
