// The daylight cycle: presets spread evenly over the day and blended between, the light's turn, the
// floodlight following the night, and the morning left behind when the manager goes.
#include "game/presentation/DaylightCycle.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "game/presentation/ShaderIDs.h"

namespace ovalon::test {
namespace {

// Four presets told apart by every field.
std::vector<LightingPreset> Four() {
  std::vector<LightingPreset> p(4);
  for (int i = 0; i < 4; ++i) {
    const float k = static_cast<float>(i);
    p[static_cast<size_t>(i)] = {{0.1f * k, 0.2f, 0.3f, 1}, {0.4f, 0.1f * k, 0.5f, 1}, {0.9f, 0.8f, 0.1f * k, 1},
                                 0.2f + 0.1f * k, i == 3 ? 1.0f : 0.0f};
  }
  return p;
}

// Compares just the channels that Four() varies from preset to preset; the others are constant
// there and would tell nothing.
void ExpectPreset(const LightingPreset& got, const LightingPreset& want, float tolerance) {
  EXPECT_NEAR(got.skyTopColor.r, want.skyTopColor.r, tolerance);
  EXPECT_NEAR(got.skyHorizonColor.g, want.skyHorizonColor.g, tolerance);
  EXPECT_NEAR(got.sunColor.b, want.sunColor.b, tolerance);
  EXPECT_NEAR(got.sunIntensity, want.sunIntensity, tolerance);
  EXPECT_NEAR(got.nightBlend, want.nightBlend, tolerance);
}

TEST(DaylightCycleTest, PresetsAreSpreadEvenlyOverTheDay) {
  const auto p = Four();
  // Four presets over 1440 minutes stand 360 apart, so preset i is due at minute 360 * i and 1440
  // wraps to preset 0. The zero tolerance demands the pure preset there, with nothing of its
  // neighbour mixed in.
  ExpectPreset(DaylightCycle::Blend(p, 0), p[0], 0);
  ExpectPreset(DaylightCycle::Blend(p, 360), p[1], 0);
  ExpectPreset(DaylightCycle::Blend(p, 1080), p[3], 0);
  ExpectPreset(DaylightCycle::Blend(p, 1440), p[0], 0);
  // Half-way between presets 1 and 2; and a minute before midnight almost preset 0 again.
  const LightingPreset mid = DaylightCycle::Blend(p, 540);
  // Minute 540 is 180 of 360 past preset 1: red is halfway from 0.1 to 0.2, intensity halfway from
  // 0.3 to 0.4.
  EXPECT_FLOAT_EQ(mid.skyTopColor.r, 0.15f);
  EXPECT_FLOAT_EQ(mid.sunIntensity, 0.35f);
  // The last stretch blends preset 3 into preset 0. One minute is left of 360, so the night blend
  // is 1/360, about 0.0028, just inside the tolerance.
  ExpectPreset(DaylightCycle::Blend(p, 1439), p[0], 0.003f);
  // One preset: all day the same. None: the defaults, never a division by zero.
  ExpectPreset(DaylightCycle::Blend({p[2]}, 777), p[2], 0);
  const LightingPreset none = DaylightCycle::Blend({}, 500);
  EXPECT_EQ(none.nightBlend, 0.0f);
}

TEST(DaylightCycleTest, TheLightNeverTurnsBelowTheHorizon) {
  EXPECT_FLOAT_EQ(DaylightCycle::LightAngle(360), 90.0f);
  // The sun and moon make a full turn a day, 270 degrees at minute 1080, while the light has half
  // a turn taken off there: 270 - 180 = 90.
  EXPECT_FLOAT_EQ(DaylightCycle::LightAngle(1080), DaylightCycle::LightAngle(360));
  EXPECT_FLOAT_EQ(DaylightCycle::SunMoonAngle(1080), 270.0f);
  // Steps of 37 minutes sample both halves of the day, so the fold back into 0 to 180 is covered.
  for (float m = 0; m < 1440; m += 37) {
    EXPECT_GE(DaylightCycle::LightAngle(m), 0.0f);
    EXPECT_LT(DaylightCycle::LightAngle(m), 180.0f);
  }
}

class DaylightCycleScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Scene& scene = *SceneManager::GetActiveScene();
    GameObject* go = scene.CreateGameObject("TimeOfDay");
    cycle = go->AddComponent<DaylightCycle>();
    cycle->lightingPresets = Four();
    cycle->skyMaterial = std::make_shared<Material>("Unlit/Color");
    cycle->sunMaterial = std::make_shared<Material>("Unlit/Color");
    cycle->sunBackMaterial = std::make_shared<Material>("Unlit/Color");
    cycle->sunMoon = scene.CreateGameObject("SunAndMoon")->transform();
    cycle->directionalLight = scene.CreateGameObject("Sun")->AddComponent<Light>();
    flood = scene.CreateGameObject("Flood")->AddComponent<Light>();
    flood->type = LightType::Flood;
    flood->area = {100, 60, 1.5f, 0};
    cycle->floodLight = flood;
    // The presets, materials and lights are assigned before these two calls, so the cycle starts
    // with everything it drives.
    cycle->SetInstance();
    cycle->Initialize();
  }
  void TearDown() override {
    Engine::Reset();
    // Shader globals are shared between tests, and a cycle writes to them when it is destroyed, so
    // they are cleared after the reset, not before.
    Shader::ClearGlobals();
  }
  DaylightCycle* cycle = nullptr;
  Light* flood = nullptr;
};

TEST_F(DaylightCycleScene, SettingTheTimeShowsItEverywhereAtOnce) {
  const auto p = Four();
  // Minute 1080 is exactly preset 3. No frame is run, so SetTime itself must push the values out.
  cycle->SetTime(1080);
  const Lighting::Ambient a = Lighting::GetAmbient();
  EXPECT_FLOAT_EQ(a.sky.r, p[3].skyTopColor.r * 0.75f);
  EXPECT_FLOAT_EQ(a.equator.g, p[3].skyHorizonColor.g * 0.75f);
  // The ground takes the horizon colour at half the equator's share: 0.3 * 0.375 = 0.1125 against
  // 0.3 * 0.75 = 0.225.
  EXPECT_FLOAT_EQ(a.ground.b, p[3].skyHorizonColor.b * 0.375f);
  EXPECT_FLOAT_EQ(cycle->skyMaterial->GetColor(ShaderIDs::TopColor).r, p[3].skyTopColor.r);
  EXPECT_FLOAT_EQ(cycle->sunBackMaterial->color().b, p[3].sunColor.b * 0.5f);
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat(ShaderIDs::NightBlend), 1.0f);
  // The light travels along its transform's forward axis, turned 90 degrees: straight down.
  const Vector4 dir = Shader::GetGlobalVector(Lighting::LightDirection);
  EXPECT_NEAR(dir.y, -1.0f, 1e-5f);
  // Colour times intensity: 0.9 * 0.5 = 0.45.
  EXPECT_FLOAT_EQ(Shader::GetGlobalColor(Lighting::LightColor).r, p[3].sunColor.r * p[3].sunIntensity);
  EXPECT_TRUE(flood->enabled());
  // Out of range: clamped.
  cycle->SetTime(-50);
  EXPECT_EQ(cycle->time(), 0.0f);
  EXPECT_FALSE(flood->enabled());
  EXPECT_EQ(Lighting::GetFloodlight().color.r, 0.0f);
  cycle->SetTime(5000);
  // The time stays at 1440 and is not wrapped to 0, although both show preset 0.
  EXPECT_EQ(cycle->time(), 1440.0f);
}

TEST_F(DaylightCycleScene, TheFloodlightFollowsTheNightBlend) {
  // Presets 2 (day) and 3 (night): between them the blend rises from 0, and the light is on from just after.
  for (float minute : {720.0f, 720.5f, 900.0f, 1080.0f, 1300.0f, 1439.0f, 0.0f, 100.0f}) {
    cycle->SetTime(minute);
    // The blend is 0 at 720, about 0.0014 at 720.5, 0.5 at 900 and 1 at 1080, then falls to 0 at
    // midnight. The lamp has no threshold: any blend above 0 switches it on.
    const float night = cycle->current().nightBlend;
    EXPECT_EQ(flood->enabled(), night > 0.0f) << minute;
    EXPECT_FLOAT_EQ(flood->intensity, night) << minute;
  }
}

TEST_F(DaylightCycleScene, DestroyedItLeavesTheMorning) {
  const auto p = Four();
  cycle->speed = 5;
  cycle->SetTime(1200);
  // Holds a share of the material, so it can still be read once the cycle is gone.
  auto sky = cycle->skyMaterial;
  Destroy(cycle->gameObject());
  // Destroy takes effect as the frame runs, so the checks come after it.
  Engine::Frame(0.02);
  // The morning is preset 1, minute 360: red 0.1, where minute 1200 had shown 0.2, and no night
  // blend.
  EXPECT_FLOAT_EQ(sky->GetColor(ShaderIDs::TopColor).r, p[1].skyTopColor.r);
  EXPECT_FLOAT_EQ(sky->GetColor(ShaderIDs::HorizonColor).g, p[1].skyHorizonColor.g);
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat(ShaderIDs::NightBlend), p[1].nightBlend);
  EXPECT_EQ(DaylightCycle::instance, nullptr);
}

}  // namespace
}  // namespace ovalon::test
