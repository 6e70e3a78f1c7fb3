/*
 * Loads the time-of-day tuning and builds the objects that show it: the sun, its halo, the moon
 * and the two lights. LightingTuning::Load turns the asset into presets and colours, and Build
 * hands these to a DaylightCycle along with the transforms, materials and lights it is to drive.
 * FlareMaterial and ShadowTemplate supply the floodlights' flare and shadow looks separately. Each
 * of the functions that makes materials for callers registers the stadium shaders first.
 */
#include "game/scenes/StadiumLights.h"

#include <string>

#include "engine/core/AssetReader.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/presentation/FloodlightShadows.h"
#include "game/presentation/StadiumShaders.h"
#include "game/scenes/MeshBuilder.h"
#include "game/scenes/SceneLayers.h"
#include "game/scenes/SceneTuning.h"

namespace ovalon {

namespace {

// Every key of the time of day, with its bounds. The day is split evenly between the presets: there has to be
// one at least.
constexpr AssetRange kLighting[] = {
    field::Number("speed", 0, 1440),
    field::Number("sun.yawDegrees", -360, 360),
    field::Number("sun.tiltDegrees", 0, 60),
    field::Numbers("moon.color", 0, 1, 3, 4),
    field::Numbers("floodlight.color", 0, 1, 3, 4),
    field::Numbers("floodlight.area", 1, 2000, 2, 2),
    field::Number("floodlight.fade", 1.01, 10),
    field::List("presets", 1, 48),
    field::Text("presets[].name", 1, 32, field::optional),
    field::Numbers("presets[].skyTop", 0, 1, 3, 4),
    field::Numbers("presets[].skyHorizon", 0, 1, 3, 4),
    field::Numbers("presets[].sun", 0, 1, 3, 4),
    field::Number("presets[].sunIntensity", 0, 4),
    field::Number("presets[].nightBlend", 0, 1),
};

// Makes a new material on each call, so the sun, the halo and the moon can be coloured
// independently. The caller must have registered the shaders, as Build does at its start.
std::shared_ptr<Material> Disc(const char* name, Color color, float edge) {
  auto m = std::make_shared<Material>(StadiumShaders::Sun);
  m->SetName(name);
  m->SetColor(color);
  m->SetFloat(StadiumShaders::Edge, edge);
  return m;
}

GameObject* Place(Scene& scene, const char* name, Transform* parent, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> material, Vector3 position) {
  GameObject* go = scene.CreateGameObject(name, parent);
  // The position is local to the parent, so turning the parent carries the disc round with it.
  go->transform()->SetLocalPosition(position);
  go->AddComponent<MeshFilter>(std::move(mesh));
  go->AddComponent<MeshRenderer>(std::move(material))->shadowCastingMode = ShadowCastingMode::Off;
  return go;
}

}  // namespace

LightingTuning LightingTuning::Load(std::string_view asset) {
  AssetReader r = AssetReader::Open(asset, kLighting);
  LightingTuning t;
  t.speed = r.Float("speed");
  AssetReader sun = r.Object("sun");
  t.sunYawDegrees = sun.Float("yawDegrees");
  t.sunTiltDegrees = sun.Float("tiltDegrees");
  t.moonColor = ReadColor(r.Object("moon"), "color");
  AssetReader flood = r.Object("floodlight");
  t.floodColor = ReadColor(flood, "color");
  // The table demands exactly two numbers, which makes the indices 0 and 1 below valid.
  const std::vector<float> area = flood.Floats("area");
  // The fade travels in the third component: an area of 200 by 100 with a fade of 2 becomes {200,
  // 100, 2, 0}.
  t.floodArea = {area[0], area[1], flood.Float("fade"), 0.0f};
  for (const AssetReader& p : r.Objects("presets")) {
    LightingPreset preset;
    preset.skyTopColor = ReadColor(p, "skyTop");
    preset.skyHorizonColor = ReadColor(p, "skyHorizon");
    preset.sunColor = ReadColor(p, "sun");
    preset.sunIntensity = p.Float("sunIntensity");
    preset.nightBlend = p.Float("nightBlend");
    t.presets.push_back(preset);
  }
  return t;
}

namespace StadiumLights {

std::shared_ptr<Mesh> Square(const char* name, float size) {
  MeshData m;
  // The square is centred on its origin, so a size of 70 puts the corners at 35 units either side.
  const float h = size * 0.5f;
  const Vector3 back = Vector3::back();
  m.AddVertex({-h, -h, 0}, back, {0, 0});
  m.AddVertex({h, -h, 0}, back, {1, 0});
  m.AddVertex({h, h, 0}, back, {1, 1});
  m.AddVertex({-h, h, 0}, back, {0, 1});
  // The two triangles share the diagonal from corner 0 to corner 2, and both face the same way as
  // the vertex normals.
  m.AddTriangle(0, 1, 2, back);
  m.AddTriangle(0, 2, 3, back);
  return m.ToMesh(name);
}

std::shared_ptr<Material> FlareMaterial() {
  // Called here as well as in Build and ShadowTemplate, so none of the three depends on another
  // having run before it.
  StadiumShaders::Register();
  auto m = std::make_shared<Material>(StadiumShaders::Flare);
  m->SetName("Floodlight flare");
  m->SetColor({1.0f, 0.96f, 0.84f, 1.0f});
  m->SetFloat(StadiumShaders::Edge, 0.0f);
  return m;
}

DaylightCycle* Build(Scene& scene, const LightingTuning& t, std::shared_ptr<Material> sky) {
  StadiumShaders::Register();
  GameObject* root = scene.CreateGameObject("TimeOfDay");
  auto* cycle = root->AddComponent<DaylightCycle>();
  cycle->lightingPresets = t.presets;
  cycle->speed = t.speed;
  cycle->skyMaterial = std::move(sky);

  // The path of the sun and the moon: turned round the stadium and leant off the vertical.
  GameObject* path = scene.CreateGameObject("SunPath", root->transform());
  // The yaw and tilt sit on this parent, so sunMoon can turn about its own axes without losing the
  // lean of the path.
  path->transform()->SetLocalRotation(Quaternion::Euler(0, t.sunYawDegrees, t.sunTiltDegrees));
  GameObject* sunMoon = scene.CreateGameObject("SunAndMoon", path->transform());
  cycle->sunMoon = sunMoon->transform();
  // The sun lies where the light comes from in the first half of the day, the moon opposite it.
  cycle->sunMaterial = Disc("Sun", Color::white(), 0.8f);
  cycle->sunBackMaterial = Disc("Sun halo", Color::white(), 0.0f);
  // The halo stands 5 units farther out than the sun, which keeps it behind the smaller disc when
  // seen from the centre.
  Place(scene, "SunHalo", sunMoon->transform(), Square("SunHalo", 300.0f), cycle->sunBackMaterial,
        {0, 0, -kSkyDistance - 5.0f});
  Place(scene, "Sun", sunMoon->transform(), Square("Sun", 70.0f), cycle->sunMaterial, {0, 0, -kSkyDistance});
  // The opposite sign of z keeps the moon half a turn from the sun, whatever the rotation of their
  // parent.
  Place(scene, "Moon", sunMoon->transform(), Square("Moon", 48.0f), Disc("Moon", t.moonColor, 0.85f),
        {0, 0, kSkyDistance});

  // Hangs from the path and not from sunMoon: it shares the yaw and tilt, but turning the discs
  // does not turn the light, which the cycle gets as a separate pointer.
  GameObject* sunLight = scene.CreateGameObject("DirectionalLight", path->transform());
  cycle->directionalLight = sunLight->AddComponent<Light>();

  // A child of the root, so the sun path's rotation does not reach it.
  GameObject* flood = scene.CreateGameObject("Floodlight", root->transform());
  auto* floodLight = flood->AddComponent<Light>();
  floodLight->type = LightType::Flood;
  floodLight->color = t.floodColor;
  floodLight->area = t.floodArea;
  cycle->floodLight = floodLight;
  return cycle;
}

Template ShadowTemplate() {
  StadiumShaders::Register();
  auto material = std::make_shared<Material>(StadiumShaders::Shadow);
  material->SetName("Floodlight shadows");
  // The lambda holds the material, so all objects made from one template share it and it lives as
  // long as the template does.
  return [material](GameObject& go) {
    go.name = "FloodlightShadows";
    go.AddComponent<MeshFilter>();
    go.AddComponent<MeshRenderer>(material)->shadowCastingMode = ShadowCastingMode::Off;
    // Added last, so the mesh filter and renderer are already on the object when this component
    // arrives.
    go.AddComponent<FloodlightShadows>()->groundLayers = SceneLayers::groundMask();
  };
}

}  // namespace StadiumLights

}  // namespace ovalon
