#include "GameShaders.h"

#include <string>

#include "engine/platform/GLShaderLibrary.h"
#include "game/presentation/LookShaders.h"
#include "game/presentation/ShaderIDs.h"
#include "game/presentation/StadiumShaders.h"

namespace ovalon {

namespace {

// The reflection is a latitude-longitude picture looked up by the surface normal; the chrome is lit a
// little so the car keeps its shape in shadow.
const char* const kMetalMain = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vNormal;
in vec3 vWorld;
uniform sampler2D _MainTex;
uniform sampler2D _Cube;
uniform vec4 _Color;
uniform float _Blend;
out vec4 fragColor;
void main() {
  float len = length(vNormal);
  vec3 n = len > 1e-6 ? vNormal / len : vec3(0.0, 1.0, 0.0);
  vec3 light = min(ovalon_Light(n, vWorld), vec3(1.0));
  vec4 c = texture(_MainTex, vUV) * _Color;
  vec2 polar = vec2(0.5 + atan(n.x, n.z) / 6.2831853, 0.5 + 0.5 * n.y);
  vec3 chrome = texture(_Cube, polar).rgb * (0.6 + 0.4 * light);
  fragColor = vec4(mix(c.rgb * light, chrome, clamp(_Blend, 0.0, 1.0)), c.a);
}
)";

// The sky dome: the colour by the height of the view direction (the dome's own vertices), and at night a
// field of stars from a hash of the direction, fading out towards the horizon's haze.
const char* const kSkyVertex = R"(#version 330 core
in vec3 ovalon_Position;
uniform mat4 ovalon_ObjectToWorld;
uniform mat4 ovalon_MatrixVP;
out vec3 vDir;
void main() {
  gl_Position = ovalon_MatrixVP * (ovalon_ObjectToWorld * vec4(ovalon_Position, 1.0));
  vDir = ovalon_Position;
}
)";

const char* const kSky = R"(#version 330 core
in vec3 vDir;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform float _NightBlend;
out vec4 fragColor;
float hash(vec3 p) { return fract(sin(dot(p, vec3(12.9898, 78.233, 45.164))) * 43758.5453); }
void main() {
  vec3 d = normalize(vDir);
  float k = pow(max(d.y, 0.0), 0.55);
  vec3 c = mix(_HorizonColor.rgb, _TopColor.rgb, k);
  vec3 cell = floor(d * 260.0);
  float star = step(0.9965, hash(cell)) * hash(cell + 7.0);
  c += vec3(star * clamp(_NightBlend, 0.0, 1.0) * clamp(d.y * 5.0 - 0.2, 0.0, 1.0));
  fragColor = vec4(c, 1.0);
}
)";

// A round glow over the quad's uv square (the sun, its halo, the moon; the lamps' flares at night).
const char* const kDisc = R"(
in vec2 vUV;
uniform vec4 _Color;
uniform float _Edge;
uniform float _NightBlend;
out vec4 fragColor;
void main() {
  float edge = clamp(_Edge, 0.0, 0.99);
  float r = length(vUV * 2.0 - 1.0);
  float a = clamp((1.0 - r) / (1.0 - edge), 0.0, 1.0);
  if (edge == 0.0) a *= a;
  float night = FOLLOW_NIGHT ? clamp(_NightBlend, 0.0, 1.0) : 1.0;
  fragColor = vec4(_Color.rgb, a * _Color.a * night);
}
)";

// The floodlight shadows: vertex colours multiplied onto the ground, stronger at night.
const char* const kShadow = R"(
in vec4 vColor;
uniform float _NightBlend;
out vec4 fragColor;
void main() {
  float k = DAY_STRENGTH + (1.0 - DAY_STRENGTH) * clamp(_NightBlend, 0.0, 1.0);
  fragColor = vec4(mix(vec3(1.0), vColor.rgb, k), 1.0);
}
)";

// Scenery round the stadium: the ambient light from above and from the sides, and the sun by its height.
const char* const kScenery = R"(
in vec2 vUV;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  vec3 ambient = 0.5 * (_AmbientSky.rgb + _AmbientEquator.rgb);
  vec3 light = min(ambient + _LightColor.rgb * max(-normalize(_LightDirection.xyz).y, 0.0), vec3(1.0));
  vec4 c = texture(_MainTex, vUV) * _Color;
  fragColor = vec4(c.rgb * light, c.a);
}
)";

std::string WithLighting(const char* main) {
  return std::string("#version 330 core\n") + GLShaderLibrary::LightingSource() + main;
}

void RegisterStadiumShaders() {
  StadiumShaders::Register();
  GLShaderForm sky;
  sky.vertexSource = kSkyVertex;
  sky.fragmentSource = kSky;
  GLShaderLibrary::Register(StadiumShaders::Sky, sky);

  GLShaderForm sun;
  sun.vertexSource = GLShaderLibrary::StandardVertexSource();
  sun.fragmentSource = std::string("#version 330 core\n#define FOLLOW_NIGHT false\n") + kDisc;
  GLShaderLibrary::Register(StadiumShaders::Sun, sun);
  GLShaderForm flare = sun;
  flare.fragmentSource = std::string("#version 330 core\n#define FOLLOW_NIGHT true\n") + kDisc;
  GLShaderLibrary::Register(StadiumShaders::Flare, flare);

  GLShaderForm shadow;
  shadow.vertexSource = GLShaderLibrary::StandardVertexSource();
  shadow.fragmentSource = std::string("#version 330 core\n#define DAY_STRENGTH ") +
                          std::to_string(StadiumShaders::kDayShadowStrength) + "\n" + kShadow;
  GLShaderLibrary::Register(StadiumShaders::Shadow, shadow);

  GLShaderForm scenery;
  scenery.vertexSource = GLShaderLibrary::StandardVertexSource();
  scenery.fragmentSource = WithLighting(kScenery);
  GLShaderLibrary::Register(StadiumShaders::Scenery, scenery);
}

// Between the shade colour and the lit colour by the light's angle, a highlight towards the light and a
// bright rim where the surface turns away from the eye (the CPU form does the same per vertex), all under
// the pickups' light.
const char* const kGold = R"(
in vec2 vUV;
in vec3 vNormal;
in vec3 vWorld;
uniform sampler2D _MainTex;
uniform vec4 _LitColor;
uniform vec4 _ShadeColor;
uniform vec4 _HighlightColor;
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
  fragColor = vec4(c * ovalon_PickupLight(vWorld) * texture(_MainTex, vUV).rgb, 1.0);
}
)";

// The powerup boxes: their painted colours under the pickups' light.
const char* const kPainted = R"(
in vec2 vUV;
in vec4 vColor;
in vec3 vWorld;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV) * _Color * vColor;
  fragColor = vec4(c.rgb * ovalon_PickupLight(vWorld), c.a);
}
)";

// The pickups' light (LookShaders::PickupLight): the ambient from above and the sides, the sun by its
// height and the floodlight on an upward face, over a glow of the pickup's own.
const char* const kPickupLight = R"(
vec3 ovalon_PickupLight(vec3 world) {
  vec3 base = 0.5 * (_AmbientSky.rgb + _AmbientEquator.rgb) +
              _LightColor.rgb * max(-normalize(_LightDirection.xyz).y, 0.0);
  vec3 light = clamp(base + ovalon_Flood(vec3(0.0, 1.0, 0.0), world), 0.0, 1.0);
  return PICKUP_GLOW + (1.0 - PICKUP_GLOW) * light;
}
)";

std::string UnderPickupLight(const char* main) {
  return std::string("#version 330 core\n#define PICKUP_GLOW ") + std::to_string(LookShaders::kPickupGlow) + "\n" +
         GLShaderLibrary::LightingSource() + kPickupLight + main;
}

}  // namespace

void RegisterGameShaders() {
  // The CPU forms carry the fixed state both renderers share.
  LookShaders::Register();
  RegisterStadiumShaders();
  GLShaderForm painted;
  painted.vertexSource = GLShaderLibrary::StandardVertexSource();
  painted.fragmentSource = UnderPickupLight(kPainted);
  GLShaderLibrary::Register(LookShaders::Painted, painted);

  GLShaderForm gold;
  gold.vertexSource = GLShaderLibrary::StandardVertexSource();  // it hands on the world position too
  gold.fragmentSource = UnderPickupLight(kGold);
  GLShaderLibrary::Register(LookShaders::Gold, gold);

  GLShaderForm car;
  car.vertexSource = GLShaderLibrary::StandardVertexSource();
  car.fragmentSource = GLShaderLibrary::LitFragmentSource();
  GLShaderLibrary::Register(ShaderIDs::NormalCarShader, car);

  GLShaderForm metal;
  metal.vertexSource = GLShaderLibrary::StandardVertexSource();
  metal.fragmentSource = WithLighting(kMetalMain);
  GLShaderLibrary::Register(ShaderIDs::MetalCarShader, metal);
}

}  // namespace ovalon
