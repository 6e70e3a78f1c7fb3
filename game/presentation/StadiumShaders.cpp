/*
 * Describes each look as a CpuProgram and enters it in the ShaderLibrary under its name. A
 * program's setup reads material values and lighting globals into the DrawState, and its vertex or
 * fragment function, where it has one, works from those stored values alone. NightBlend is the
 * shared input that strengthens flares and ground shadows together as night falls.
 */
#include "game/presentation/StadiumShaders.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "game/presentation/ShaderIDs.h"

namespace ovalon::StadiumShaders {

namespace {

// Clamps first so the cast cannot overflow, then adds a half to round to nearest: 0.5 becomes 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

float NightBlend() {
  static const int id = Shader::PropertyToID(ShaderIDs::NightBlend);
  const float* f = Shader::globals().FindFloat(id);
  // An unset global counts as full day.
  return f ? std::clamp(*f, 0.0f, 1.0f) : 0.0f;
}

CpuProgram SkyProgram() {
  CpuProgram p;
  p.renderQueue = SkyQueue;
  p.useMainTexture = false;
  p.useMainColor = false;
  p.useVertexColor = true;
  p.setup = [](const Material& m, DrawState& s) {
    static const int topId = Shader::PropertyToID(ShaderIDs::TopColor);
    static const int horizonId = Shader::PropertyToID(ShaderIDs::HorizonColor);
    s.userColor[0] = m.GetColor(topId);
    s.userColor[1] = m.GetColor(horizonId);
  };
  p.vertex = [](const DrawState& s, const VertexInput& in, VertexOutput& out) {
    out.clip = s.modelViewProjection * Vector4{in.position, 1.0f};
    out.uv = in.uv;
    const float len = in.position.magnitude();
    // The exponent below 1 brings the top colour in quickly above the horizon: a relative height
    // of 0.25 already gives about 0.47. Vertices below the horizon, or at the centre, take the
    // plain horizon colour.
    const float k = std::pow(std::max(0.0f, len > 0 ? in.position.y / len : 0.0f), 0.55f);
    const Color t = s.userColor[0], h = s.userColor[1];
    out.color = {h.r + (t.r - h.r) * k, h.g + (t.g - h.g) * k, h.b + (t.b - h.b) * k, 1.0f};
  };
  return p;
}

// A round glow over the quad's uv square: full inside `edge` of the radius, fading out to the rim.
CpuProgram Disc(BlendMode blend, int queue, bool night) {
  CpuProgram p;
  p.renderQueue = queue;
  p.blend = blend;
  p.zWrite = false;
  p.cull = CullMode::Off;
  p.useMainTexture = false;
  p.setup = [night](const Material& m, DrawState& s) {
    static const int edgeId = Shader::PropertyToID(Edge);
    Color c = m.color();
    if (night) c.a *= NightBlend();
    s.userColor[0] = c;
    // The cap of 0.99 keeps the divisor 1 - edge in the fragment function above zero.
    s.user[0] = std::clamp(m.GetFloat(edgeId), 0.0f, 0.99f);
  };
  p.fragment = [](const DrawState& s, const FragmentSpan& span, Color32* out) {
    const Color c = s.userColor[0];
    const float edge = s.user[0];
    const Color32 rgb{Byte(c.r), Byte(c.g), Byte(c.b), 0};
    for (int i = 0; i < span.count; ++i) {
      const float x = span.uv[i].x * 2 - 1, y = span.uv[i].y * 2 - 1;
      const float r = std::sqrt(x * x + y * y);
      // With edge 0.5, a pixel at radius 0.75 gets half alpha; the quad's corners lie beyond
      // radius 1 and get none.
      float a = std::clamp((1.0f - r) / (1.0f - edge), 0.0f, 1.0f);
      // A glow with no solid core is squared for a softer falloff: half way out it keeps 0.25
      // instead of 0.5.
      if (edge == 0.0f) a *= a;
      out[i] = rgb;
      out[i].a = Byte(a * c.a);
    }
  };
  return p;
}

CpuProgram ShadowProgram() {
  CpuProgram p;
  p.renderQueue = ShadowQueue;
  p.blend = BlendMode::Multiply;
  p.zWrite = false;
  p.cull = CullMode::Off;
  p.useMainTexture = false;
  p.useMainColor = false;
  p.useVertexColor = true;
  p.setup = [](const Material&, DrawState& s) {
    // Runs from the day strength to 1: a night blend of 0.5 gives 0.8.
    s.user[0] = kDayShadowStrength + (1.0f - kDayShadowStrength) * NightBlend();
  };
  p.vertex = [](const DrawState& s, const VertexInput& in, VertexOutput& out) {
    out.clip = s.modelViewProjection * Vector4{in.position, 1.0f};
    out.uv = in.uv;
    const float k = s.user[0];
    // Scales the distance from white, so white stays neutral under the multiply blend: a channel
    // of 0.5 becomes 0.7 by day and stays 0.5 at full night.
    out.color = {1 + (in.color.r - 1) * k, 1 + (in.color.g - 1) * k, 1 + (in.color.b - 1) * k, 1.0f};
  };
  return p;
}

CpuProgram SceneryProgram() {
  CpuProgram p;
  p.setup = [](const Material&, DrawState& s) {
    static const int lightId = Shader::PropertyToID(Lighting::LightColor);
    const Color* light = Shader::globals().FindColor(lightId);
    const Color sun = light ? *light : Color::white();
    // The light direction points down from the sun, so its negated y is the sun's height; below
    // the horizon it adds nothing.
    const float high = std::max(0.0f, -Lighting::GetDirection().normalized().y);
    const Lighting::Ambient ambient = Lighting::GetAmbient();
    const Color sky{(ambient.sky.r + ambient.equator.r) * 0.5f, (ambient.sky.g + ambient.equator.g) * 0.5f,
                    (ambient.sky.b + ambient.equator.b) * 0.5f, 1};
    // Capping the light at 1 means it can darken the material's colour but not brighten it. Alpha
    // is left alone.
    s.color = {s.color.r * std::min(1.0f, sky.r + sun.r * high), s.color.g * std::min(1.0f, sky.g + sun.g * high),
               s.color.b * std::min(1.0f, sky.b + sun.b * high), s.color.a};
  };
  return p;
}

}  // namespace

void Register() {
  // The static's initialiser runs once, so later calls register nothing again.
  static const bool registered = [] {
    ShaderLibrary::Register(Sky, SkyProgram());
    ShaderLibrary::Register(Sun, Disc(BlendMode::Alpha, SunQueue, false));
    ShaderLibrary::Register(Flare, Disc(BlendMode::Additive, RenderQueue::Transparent, true));
    ShaderLibrary::Register(Shadow, ShadowProgram());
    ShaderLibrary::Register(Scenery, SceneryProgram());
    return true;
  }();
  (void)registered;
}

}  // namespace ovalon::StadiumShaders
