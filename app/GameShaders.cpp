#include "GameShaders.h"

#include "engine/platform/GLShaderLibrary.h"
#include "game/presentation/LookShaders.h"
#include "game/presentation/ShaderIDs.h"

namespace ovalon {

namespace {

// The reflection is a latitude-longitude picture looked up by the surface normal; the chrome is lit a
// little so the car keeps its shape in shadow.
const char* const kMetal = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
in vec3 vNormal;
uniform sampler2D _MainTex;
uniform sampler2D _Cube;
uniform vec4 _Color;
uniform float _Blend;
uniform vec4 _LightDirection;
uniform vec4 _LightColor;
uniform vec4 _AmbientColor;
out vec4 fragColor;
void main() {
  float len = length(vNormal);
  vec3 n = len > 1e-6 ? vNormal / len : vec3(0.0, 1.0, 0.0);
  float ndl = max(dot(n, -normalize(_LightDirection.xyz)), 0.0);
  vec3 light = min(_AmbientColor.rgb + _LightColor.rgb * ndl, vec3(1.0));
  vec4 c = texture(_MainTex, vUV) * _Color;
  vec2 polar = vec2(0.5 + atan(n.x, n.z) / 6.2831853, 0.5 + 0.5 * n.y);
  vec3 chrome = texture(_Cube, polar).rgb * (0.6 + 0.4 * light);
  fragColor = vec4(mix(c.rgb * light, chrome, clamp(_Blend, 0.0, 1.0)), c.a);
}
)";

// Polished gold (coins): the standard vertex stage plus the world position for the eye's direction.
const char* const kGoldVertex = R"(#version 330 core
in vec3 ovalon_Position;
in vec3 ovalon_Normal;
in vec2 ovalon_UV;
uniform mat4 ovalon_ObjectToWorld;
uniform mat4 ovalon_MatrixVP;
uniform mat3 ovalon_NormalMatrix;
uniform vec4 _MainTex_ST;
out vec2 vUV;
out vec3 vNormal;
out vec3 vWorld;
void main() {
  vec4 world = ovalon_ObjectToWorld * vec4(ovalon_Position, 1.0);
  gl_Position = ovalon_MatrixVP * world;
  vUV = ovalon_UV * _MainTex_ST.xy + _MainTex_ST.zw;
  vNormal = ovalon_NormalMatrix * ovalon_Normal;
  vWorld = world.xyz;
}
)";

// Between the shade colour and the lit colour by the light's angle, a highlight towards the light and a
// bright rim where the surface turns away from the eye (the CPU form does the same per vertex).
const char* const kGold = R"(#version 330 core
in vec2 vUV;
in vec3 vNormal;
in vec3 vWorld;
uniform sampler2D _MainTex;
uniform vec4 _LitColor;
uniform vec4 _ShadeColor;
uniform vec4 _HighlightColor;
uniform vec4 _LightDirection;
uniform vec3 ovalon_CameraPosition;
out vec4 fragColor;
void main() {
  float len = length(vNormal);
  vec3 n = len > 1e-6 ? vNormal / len : vec3(0.0, 1.0, 0.0);
  vec3 l = -normalize(_LightDirection.xyz);
  vec3 v = normalize(ovalon_CameraPosition - vWorld);
  float ndl = max(dot(n, l), 0.0);
  float glint = pow(max(dot(n, normalize(l + v)), 0.0), 24.0);
  float rim = pow(1.0 - abs(dot(n, v)), 3.0) * 0.45;
  vec3 c = min(mix(_ShadeColor.rgb, _LitColor.rgb, ndl) + _HighlightColor.rgb * (glint + rim), vec3(1.0));
  fragColor = vec4(c * texture(_MainTex, vUV).rgb, 1.0);
}
)";

}  // namespace

void RegisterGameShaders() {
  // The CPU forms carry the fixed state both renderers share.
  LookShaders::Register();
  GLShaderForm painted;
  painted.vertexSource = GLShaderLibrary::StandardVertexSource();
  painted.fragmentSource = GLShaderLibrary::VertexColorFragmentSource();
  GLShaderLibrary::Register(LookShaders::Painted, painted);

  GLShaderForm gold;
  gold.vertexSource = kGoldVertex;
  gold.fragmentSource = kGold;
  GLShaderLibrary::Register(LookShaders::Gold, gold);

  GLShaderForm car;
  car.vertexSource = GLShaderLibrary::StandardVertexSource();
  car.fragmentSource = GLShaderLibrary::LitFragmentSource();
  GLShaderLibrary::Register(ShaderIDs::NormalCarShader, car);

  GLShaderForm metal;
  metal.vertexSource = GLShaderLibrary::StandardVertexSource();
  metal.fragmentSource = kMetal;
  GLShaderLibrary::Register(ShaderIDs::MetalCarShader, metal);
}

}  // namespace ovalon
