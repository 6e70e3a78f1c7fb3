/*
 * Builds the engine's CPU programs as plain values and registers them by name in the shader
 * library. The unlit, sprite and copy programs set fixed state and no callbacks, so they draw
 * through the rasterizer's built-in paths. The lit program also installs a setup and a vertex
 * callback: setup copies the light globals into the draw state's free slots once per draw, and the
 * vertex callback reads them back, so both must agree on the slot numbers.
 */
#include "engine/render/BuiltinShaders.h"

#include <algorithm>

#include "engine/render/Lighting.h"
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
    static const int colorId = Shader::PropertyToID(Lighting::LightColor);
    const Color* light = Shader::globals().FindColor(colorId);
    const Lighting::Ambient ambient = Lighting::GetAmbient();
    const Lighting::Flood flood = Lighting::GetFloodlight();
    s.userVector[0] = {(-Lighting::GetDirection()).normalized(), 0.0f};  // towards the light
    s.userVector[1] = flood.area;
    s.userColor[0] = light ? *light : Color::white();
    s.userColor[1] = ambient.sky;
    s.userColor[2] = ambient.equator;
    s.userColor[3] = ambient.ground;
    s.user[0] = flood.color.r;
    s.user[1] = flood.color.g;
    s.user[2] = flood.color.b;
  };
  p.vertex = [](const DrawState& s, const VertexInput& in, VertexOutput& out) {
    out.clip = s.modelViewProjection * Vector4{in.position, 1.0f};
    // This callback replaces the default vertex stage, so it has to apply the texture's scale and
    // offset itself.
    out.uv = {in.uv.x * s.mainTextureST.x + s.mainTextureST.z, in.uv.y * s.mainTextureST.y + s.mainTextureST.w};
    Vector3 n = s.normalMatrix.MultiplyVector(in.normal).normalized();
    float ndl = std::max(0.0f, Vector3::Dot(n, s.userVector[0].xyz()));
    // Ambient 0.25 plus light 0.8 at a cosine of 0.5 gives 0.65. A surface turned away has its
    // cosine held at 0 and keeps the ambient part.
    Color c = Lighting::AmbientAt({s.userColor[1], s.userColor[2], s.userColor[3]}, n) + s.userColor[0] * ndl;
    // A black floodlight adds nothing, so the world position and falloff are not worked out for
    // it.
    if (s.user[0] > 0 || s.user[1] > 0 || s.user[2] > 0)
      c = c + Lighting::FloodAt({{s.user[0], s.user[1], s.user[2], 1}, s.userVector[1]},
                                s.model.MultiplyPoint(in.position), n);
    out.color = {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f), 1.0f};
  };
  return p;
}

CpuProgram BlitCopy() {
  CpuProgram p = Opaque(true, false);
  p.cull = CullMode::Off;
  // The copy must cover every pixel whatever depth the target holds, and leave that depth as it
  // was.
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
