// Coins and powerup boxes follow the time of day: by day they show their own colours, at night they dim
// with the stadium, brighter under the floodlights, and never below the glow that keeps them readable.
#include <gtest/gtest.h>

#include "../../engine/render/RenderTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/RenderTexture.h"
#include "game/presentation/LookShaders.h"

namespace ovalon::test {
namespace {

struct Light {
  const char* name;
  Color sky, equator, sun;
  Color flood;  // black: the floodlights are off
};

// The stadium's day and night as the clock sets them (ambient = the sky's colours x 0.75).
const Light kDay{"day", {0.165f, 0.33f, 0.63f, 1}, {0.525f, 0.615f, 0.71f, 1}, {1, 0.96f, 0.88f, 1}, {0, 0, 0, 1}};
const Light kDark{"night, no floodlight", {0.008f, 0.011f, 0.038f, 1}, {0.045f, 0.06f, 0.12f, 1},
                  {0.15f, 0.17f, 0.24f, 1}, {0, 0, 0, 1}};
const Light kFlood{"night under the floodlights", kDark.sky, kDark.equator, kDark.sun, {0.64f, 0.66f, 0.66f, 1}};

class PickupLookTest : public RenderSceneTest {
 protected:
  void SetUp() override {
    RenderSceneTest::SetUp();
    LookShaders::Register();
    camera = Make("Camera")->AddComponent<Camera>();
    camera->targetTexture = &target;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->SetEnabled(false);
  }
  // The middle pixel of a quad in front of the camera drawn with `shader` under `light`.
  Color32 Draw(std::string_view shader, const Light& light) {
    Lighting::SetAmbient(light.sky, light.equator, light.sky * 0.5f);
    Lighting::SetDirectionalLight({0.3f, -0.9f, 0.3f}, light.sun);
    Lighting::SetFloodlight(light.flood, {122, 84, 1.5f, 0});
    if (!quad) {
      auto material = std::make_shared<Material>(std::string(shader));
      material->SetColor({0.9f, 0.6f, 0.2f, 1});
      material->SetColor(LookShaders::LitColor, {1, 0.8f, 0.3f, 1});
      material->SetColor(LookShaders::ShadeColor, {0.6f, 0.45f, 0.1f, 1});
      material->SetColor(LookShaders::HighlightColor, {0, 0, 0, 1});
      quad = MakeRenderer("Pickup", QuadMesh(-1, -1, 1, 1, 4, true), material);
    }
    camera->Render();
    return target.GetPixel32(8, 8);
  }
  static int Sum(Color32 c) { return c.r + c.g + c.b; }

  RenderTexture target{16, 16, 24};
  Camera* camera = nullptr;
  GameObject* quad = nullptr;
};

TEST_F(PickupLookTest, BoxesAndCoinsDimAtNightButKeepTheirGlow) {
  for (std::string_view shader : {LookShaders::Painted, LookShaders::Gold}) {
    SCOPED_TRACE(shader);
    if (quad) quad->SetActive(false);
    quad = nullptr;
    const Color32 day = Draw(shader, kDay), dark = Draw(shader, kDark), flood = Draw(shader, kFlood);
    if (shader == LookShaders::Painted) {
      // By day the box shows its own paint.
      EXPECT_NEAR(day.r, 230, 1);
      EXPECT_NEAR(day.g, 153, 1);
      EXPECT_NEAR(day.b, 51, 1);
    }
    EXPECT_LT(Sum(dark), Sum(day) / 2) << "dark away from the floodlights";
    EXPECT_GT(Sum(flood), Sum(dark) + 60) << "the floodlights light it again";
    EXPECT_LT(Sum(flood), Sum(day));
    // The glow: never darker than that share of the day's colour.
    const int days[] = {day.r, day.g, day.b}, darks[] = {dark.r, dark.g, dark.b};
    for (int i = 0; i < 3; ++i)
      EXPECT_GE(darks[i] + 2, static_cast<int>(LookShaders::kPickupGlow * static_cast<float>(days[i]))) << i;
  }
}

}  // namespace
}  // namespace ovalon::test
