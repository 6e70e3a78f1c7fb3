#include "engine/render/BuiltinShaders.h"

#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace ovalon {

namespace {

CpuProgram Opaque(bool texture, bool color) {
  CpuProgram p;
  p.useMainTexture = texture;
  p.useMainColor = color;
  return p;
}

CpuProgram Transparent(bool vertexColor, bool color, CullMode cull) {
  CpuProgram p;
  p.renderQueue = RenderQueue::Transparent;
  p.blend = BlendMode::Alpha;
  p.zWrite = false;
  p.cull = cull;
  p.useMainColor = color;
  p.useVertexColor = vertexColor;
  return p;
}

CpuProgram Standard() {
  CpuProgram p;
  p.useVertexColor = true;  // carries the per-vertex lighting
  p.setup = [](const Material&, DrawState& s) {
    static const int dirId = Shader::PropertyToID("_LightDirection");
    static const int colorId = Shader::PropertyToID("_LightColor");
    static const int ambientId = Shader::PropertyToID("_AmbientColor");
    const PropertyBlock& g = Shader::globals();
    const Vector4* dir = g.FindVector(dirId);
    const Color* light = g.FindColor(colorId);
    const Color* ambient = g.FindColor(ambientId);
    Vector3 d = dir ? dir->xyz() : Vector3{0.3f, -1.0f, 0.5f};
    s.userVector[0] = {(-d).normalized(), 0.0f};  // towards the light
    s.userColor[0] = light ? *light : Color::white();
    s.userColor[1] = ambient ? *ambient : Color{0.25f, 0.25f, 0.25f, 1.0f};
  };
  p.vertex = [](const DrawState& s, const VertexInput& in, VertexOutput& out) {
    out.clip = s.modelViewProjection * Vector4{in.position, 1.0f};
    out.uv = {in.uv.x * s.mainTextureST.x + s.mainTextureST.z, in.uv.y * s.mainTextureST.y + s.mainTextureST.w};
    Vector3 n = s.normalMatrix.MultiplyVector(in.normal).normalized();
    float ndl = std::max(0.0f, Vector3::Dot(n, s.userVector[0].xyz()));
    Color c = s.userColor[1] + s.userColor[0] * ndl;
    out.color = {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f), 1.0f};
  };
  return p;
}

CpuProgram BlitCopy() {
  CpuProgram p = Opaque(true, false);
  p.cull = CullMode::Off;
  p.zTest = DepthTest::Always;
  p.zWrite = false;
  return p;
}

}  // namespace

void RegisterBuiltinShaders() {
  ShaderLibrary::Register("Unlit/Texture", Opaque(true, false));
  ShaderLibrary::Register("Unlit/Color", Opaque(false, true));
  ShaderLibrary::Register("Unlit/Transparent", Transparent(false, false, CullMode::Back));
  CpuProgram sprite = Transparent(true, true, CullMode::Off);
  ShaderLibrary::Register("Sprites/Default", sprite);
  ShaderLibrary::Register("Standard", Standard());
  ShaderLibrary::Register("Hidden/BlitCopy", BlitCopy());
}

}  // namespace ovalon
