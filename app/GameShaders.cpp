#include "GameShaders.h"

#include "engine/platform/GLShaderLibrary.h"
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

}  // namespace

void RegisterGameShaders() {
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
