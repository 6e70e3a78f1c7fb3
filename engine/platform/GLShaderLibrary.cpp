/*
 * Maps shader names to GLSL sources and fixed draw state. One registry for the whole process,
 * built on first use, starts with a lit, an unlit and a vertex-colour form that share a vertex
 * stage; registering a form later adds a name or points an existing one at the new form. A lookup
 * for an unknown name falls back to the unlit form, so it does not return null. A generation
 * counter rises with each registration, which lets a caller notice that its cached lookups may be
 * out of date.
 */
#include "engine/platform/GLShaderLibrary.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Shader.h"

namespace ovalon {

namespace {

const char* const kVertex = R"(#version 330 core
in vec3 ovalon_Position;
in vec3 ovalon_Normal;
in vec2 ovalon_UV;
in vec4 ovalon_Color;
uniform mat4 ovalon_ObjectToWorld;
uniform mat4 ovalon_MatrixVP;
uniform mat3 ovalon_NormalMatrix;
uniform vec4 _MainTex_ST;
uniform float ovalon_VertexColor;
out vec2 vUV;
out vec4 vColor;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vec4 world = ovalon_ObjectToWorld * vec4(ovalon_Position, 1.0);
  gl_Position = ovalon_MatrixVP * world;
  vUV = ovalon_UV * _MainTex_ST.xy + _MainTex_ST.zw;
  vColor = mix(vec4(1.0), ovalon_Color, ovalon_VertexColor);
  vNormal = ovalon_NormalMatrix * ovalon_Normal;
  vWorld = world.xyz;
}
)";

// The scene's light (engine/render/Lighting.h): the directional light, the three-colour ambient light and
// the stadium floodlight. ovalon_Light(n, world) is what reaches a surface, before clamping.
const char* const kLighting = R"(
uniform vec4 _LightDirection;
uniform vec4 _LightColor;
uniform vec4 _AmbientSky;
uniform vec4 _AmbientEquator;
uniform vec4 _AmbientGround;
uniform vec4 _FloodLightColor;
uniform vec4 _FloodLightArea;
vec3 ovalon_Ambient(vec3 n) {
  return n.y >= 0.0 ? mix(_AmbientEquator.rgb, _AmbientSky.rgb, min(n.y, 1.0))
                    : mix(_AmbientEquator.rgb, _AmbientGround.rgb, min(-n.y, 1.0));
}
vec3 ovalon_Flood(vec3 n, vec3 world) {
  if (_FloodLightArea.x <= 0.0 || _FloodLightArea.y <= 0.0 || _FloodLightArea.z <= 1.0) return vec3(0.0);
  float d = length(world.xz / _FloodLightArea.xy);
  float k = clamp((_FloodLightArea.z - d) / (_FloodLightArea.z - 1.0), 0.0, 1.0);
  return _FloodLightColor.rgb * k * (0.45 + 0.55 * max(n.y, 0.0));
}
vec3 ovalon_Light(vec3 n, vec3 world) {
  float ndl = max(dot(n, -normalize(_LightDirection.xyz)), 0.0);
  return ovalon_Ambient(n) + _LightColor.rgb * ndl + ovalon_Flood(n, world);
}
)";

// Lambert with one directional light, the ambient light and the floodlight.
const char* const kLitMain = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vNormal;
in vec3 vWorld;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  float len = length(vNormal);
  vec3 n = len > 1e-6 ? vNormal / len : vec3(0.0);
  vec3 light = min(ovalon_Light(n, vWorld), vec3(1.0));
  vec4 c = texture(_MainTex, vUV) * _Color;
  fragColor = vec4(c.rgb * light, c.a);
}
)";

// The #version line must come first in GLSL, and the lighting functions must precede the main that
// calls them, hence this order. The static string also keeps the pointer given out by
// LitFragmentSource valid.
const std::string& LitSource() {
  static const std::string s = std::string("#version 330 core\n") + kLighting + kLitMain;
  return s;
}

const char* const kUnlit = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  fragColor = texture(_MainTex, vUV) * _Color;
}
)";

// With ovalon_VertexColor at 0, vColor is white and the result equals the unlit one.
const char* const kVertexColor = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  fragColor = texture(_MainTex, vUV) * _Color * vColor;
}
)";

// `forms` owns every form ever added; `byName` and `unlit` only point into it.
struct Registry {
  std::vector<std::unique_ptr<GLShaderForm>> forms;  // never freed: renderers key programs by address
  // Several names may share a form. std::less<> lets find and count take a string_view without
  // building a string.
  std::map<std::string, const GLShaderForm*, std::less<>> byName;
  const GLShaderForm* unlit = nullptr;
  int generation = 0;

  // Each form has its own heap allocation, so growth of the vector moves the pointers but not the
  // forms, and the returned address stays good.
  const GLShaderForm* Add(GLShaderForm form) {
    forms.push_back(std::make_unique<GLShaderForm>(std::move(form)));
    return forms.back().get();
  }

  // The built-in forms go through Add directly, so the generation is still 0 once they are in
  // place.
  Registry() {
    GLShaderForm lit;
    lit.name = "Standard";
    lit.vertexSource = kVertex;
    lit.fragmentSource = LitSource();
    byName["Standard"] = Add(std::move(lit));

    GLShaderForm u;
    u.name = "Unlit";
    u.vertexSource = kVertex;
    u.fragmentSource = kUnlit;
    unlit = Add(std::move(u));
    // Three names, one address: a program cache keyed by address needs a single entry for them.
    for (const char* n : {"Unlit/Texture", "Unlit/Color", "Unlit/Transparent"}) byName[n] = unlit;

    GLShaderForm vc;
    vc.name = "Sprites/Default";
    vc.vertexSource = kVertex;
    vc.fragmentSource = kVertexColor;
    // Blended and without depth writes, so overlapping sprites mix instead of hiding one another;
    // no culling, so a mirrored quad still shows.
    vc.renderQueue = RenderQueue::Transparent;
    vc.blend = BlendMode::Alpha;
    vc.zWrite = false;
    vc.cull = CullMode::Off;
    vc.useVertexColor = true;
    byName["Sprites/Default"] = Add(std::move(vc));
  }
};

Registry& R() {
  static Registry* r = new Registry();  // outlives every renderer
  return *r;
}

}  // namespace

// A replaced form stays in `forms`; only the name moves on to the new one.
void GLShaderLibrary::Register(std::string_view name, GLShaderForm form) {
  Registry& r = R();
  if (form.name.empty()) form.name = std::string(name);
  // Read before the form is moved from on the next line.
  int queue = form.renderQueue;
  r.byName[std::string(name)] = r.Add(std::move(form));
  ++r.generation;
  // A shader that already has a CPU program is left as declared; otherwise the name is declared
  // with this form's queue.
  const Shader* existing = Shader::Find(name);
  if (!existing || !existing->cpuProgram()) ShaderLibrary::Declare(name, queue);
}

const GLShaderForm* GLShaderLibrary::Find(std::string_view name) {
  Registry& r = R();
  auto it = r.byName.find(name);
  return it != r.byName.end() ? it->second : r.unlit;
}

bool GLShaderLibrary::Has(std::string_view name) { return R().byName.count(name) > 0; }

int GLShaderLibrary::generation() { return R().generation; }

const char* GLShaderLibrary::StandardVertexSource() { return kVertex; }
const char* GLShaderLibrary::LitFragmentSource() { return LitSource().c_str(); }
const char* GLShaderLibrary::LightingSource() { return kLighting; }
const char* GLShaderLibrary::UnlitFragmentSource() { return kUnlit; }
const char* GLShaderLibrary::VertexColorFragmentSource() { return kVertexColor; }

}  // namespace ovalon
