#include "game/presentation/LookShaders.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace ovalon::LookShaders {

namespace {

CpuProgram PaintedProgram() {
  CpuProgram p;
  p.useMainTexture = true;
  p.useMainColor = true;
  p.useVertexColor = true;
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
    s.userVector[0] = {(-d).normalized(), 0.0f};
    s.userColor[0] = m.GetColor(colorId);
    s.userColor[1] = m.GetColor(shadeId);
    s.userColor[2] = m.GetColor(highlightId);
  };
  p.vertex = [](const DrawState& s, const VertexInput& in, VertexOutput& out) {
    out.clip = s.modelViewProjection * Vector4{in.position, 1.0f};
    out.uv = {in.uv.x * s.mainTextureST.x + s.mainTextureST.z, in.uv.y * s.mainTextureST.y + s.mainTextureST.w};
    const Vector3 world = s.model.MultiplyPoint(in.position);
    const Vector3 n = s.normalMatrix.MultiplyVector(in.normal).normalized();
    const Vector3 l = s.userVector[0].xyz();
    const Vector3 v = (s.cameraPosition - world).normalized();
    const float ndl = std::max(0.0f, Vector3::Dot(n, l));
    const float glint = std::pow(std::max(0.0f, Vector3::Dot(n, (l + v).normalized())), 24.0f);
    const float rim = std::pow(1.0f - std::fabs(Vector3::Dot(n, v)), 3.0f) * 0.45f;
    const Color lit = s.userColor[0], shade = s.userColor[1], hi = s.userColor[2];
    auto channel = [&](float a, float b, float h) {
      return std::min(1.0f, a + (b - a) * ndl + h * (glint + rim));
    };
    out.color = {channel(shade.r, lit.r, hi.r), channel(shade.g, lit.g, hi.g), channel(shade.b, lit.b, hi.b), 1.0f};
  };
  return p;
}

}  // namespace

void Register() {
  static const bool registered = [] {
    ShaderLibrary::Register(Painted, PaintedProgram());
    ShaderLibrary::Register(Gold, GoldProgram());
    return true;
  }();
  (void)registered;
}

}  // namespace ovalon::LookShaders
