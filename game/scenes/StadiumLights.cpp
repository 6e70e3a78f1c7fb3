#include "game/scenes/StadiumLights.h"

#include <cstdio>
#include <string>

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

// A colour whose channels all lie in [0, 1].
Color UnitColor(const AssetReader& r, std::string_view field) {
  const Color c = ReadColor(r, field);
  for (float v : {c.r, c.g, c.b, c.a})
    if (!(v >= 0.0f && v <= 1.0f)) r.Fail(field, "channels must lie in [0, 1]");
  return c;
}

float InRange(const AssetReader& r, std::string_view field, float lo, float hi) {
  const float v = r.Float(field);
  if (!(v >= lo && v <= hi)) {
    char range[64];
    std::snprintf(range, sizeof range, "must lie in [%g, %g]", static_cast<double>(lo), static_cast<double>(hi));
    r.Fail(field, range);
  }
  return v;
}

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
  go->transform()->SetLocalPosition(position);
  go->AddComponent<MeshFilter>(std::move(mesh));
  go->AddComponent<MeshRenderer>(std::move(material))->shadowCastingMode = ShadowCastingMode::Off;
  return go;
}

}  // namespace

LightingTuning LightingTuning::Load(std::string_view asset) {
  AssetReader r = AssetReader::Open(asset);
  LightingTuning t;
  t.speed = InRange(r, "speed", 0.0f, 1440.0f);
  AssetReader sun = r.Object("sun");
  t.sunYawDegrees = InRange(sun, "yawDegrees", -360.0f, 360.0f);
  t.sunTiltDegrees = InRange(sun, "tiltDegrees", 0.0f, 60.0f);
  t.moonColor = UnitColor(r.Object("moon"), "color");
  AssetReader flood = r.Object("floodlight");
  t.floodColor = UnitColor(flood, "color");
  const nlohmann::json& area = flood.Array("area");
  if (area.size() != 2 || !area[0].is_number() || !area[1].is_number() || !(area[0].get<float>() > 0) ||
      !(area[1].get<float>() > 0))
    flood.Fail("area", "must be [x radius, z radius], both above 0");
  t.floodArea = {area[0].get<float>(), area[1].get<float>(), InRange(flood, "fade", 1.01f, 10.0f), 0.0f};
  // The day is split evenly between the presets: there has to be one at least.
  const std::vector<AssetReader> presets = r.Objects("presets");
  if (presets.empty()) r.Fail("presets", "must hold at least one lighting preset");
  for (const AssetReader& p : presets) {
    LightingPreset preset;
    preset.skyTopColor = UnitColor(p, "skyTop");
    preset.skyHorizonColor = UnitColor(p, "skyHorizon");
    preset.sunColor = UnitColor(p, "sun");
    preset.sunIntensity = InRange(p, "sunIntensity", 0.0f, 4.0f);
    preset.nightBlend = InRange(p, "nightBlend", 0.0f, 1.0f);
    t.presets.push_back(preset);
  }
  return t;
}

namespace StadiumLights {

std::shared_ptr<Mesh> Square(const char* name, float size) {
  MeshData m;
  const float h = size * 0.5f;
  const Vector3 back = Vector3::back();
  m.AddVertex({-h, -h, 0}, back, {0, 0});
  m.AddVertex({h, -h, 0}, back, {1, 0});
  m.AddVertex({h, h, 0}, back, {1, 1});
  m.AddVertex({-h, h, 0}, back, {0, 1});
  m.AddTriangle(0, 1, 2, back);
  m.AddTriangle(0, 2, 3, back);
  return m.ToMesh(name);
}

std::shared_ptr<Material> FlareMaterial() {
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
  path->transform()->SetLocalRotation(Quaternion::Euler(0, t.sunYawDegrees, t.sunTiltDegrees));
  GameObject* sunMoon = scene.CreateGameObject("SunAndMoon", path->transform());
  cycle->sunMoon = sunMoon->transform();
  // The sun lies where the light comes from in the first half of the day, the moon opposite it.
  cycle->sunMaterial = Disc("Sun", Color::white(), 0.8f);
  cycle->sunBackMaterial = Disc("Sun halo", Color::white(), 0.0f);
  Place(scene, "SunHalo", sunMoon->transform(), Square("SunHalo", 300.0f), cycle->sunBackMaterial,
        {0, 0, -kSkyDistance - 5.0f});
  Place(scene, "Sun", sunMoon->transform(), Square("Sun", 70.0f), cycle->sunMaterial, {0, 0, -kSkyDistance});
  Place(scene, "Moon", sunMoon->transform(), Square("Moon", 48.0f), Disc("Moon", t.moonColor, 0.85f),
        {0, 0, kSkyDistance});

  GameObject* sunLight = scene.CreateGameObject("DirectionalLight", path->transform());
  cycle->directionalLight = sunLight->AddComponent<Light>();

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
  return [material](GameObject& go) {
    go.name = "FloodlightShadows";
    go.AddComponent<MeshFilter>();
    go.AddComponent<MeshRenderer>(material)->shadowCastingMode = ShadowCastingMode::Off;
    go.AddComponent<FloodlightShadows>()->groundLayers = SceneLayers::groundMask();
  };
}

}  // namespace StadiumLights

}  // namespace ovalon
