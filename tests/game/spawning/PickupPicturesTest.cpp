// What the pickups look like, drawn by the CPU renderer: a coin stays gold on the side away from the light
// (not olive), and every powerup box shows an icon of its own.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "game/spawning/PickupLooks.h"
#include "game/spawning/Powerup.h"
#include "game/spawning/PowerupIcons.h"

namespace ovalon::test {
namespace {

class PickupPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    // The stadium's light (assets/track.json): warm sun from above, a bluish ambient.
    Shader::SetGlobalColor("_LightColor", {1.0f, 0.96f, 0.88f, 1});
    Lighting::SetAmbient(Color{0.42f, 0.45f, 0.52f, 1});
  }
  void TearDown() override {
    Shader::ClearGlobals();
    Engine::Reset();
  }
  Scene& scene() { return *SceneManager::GetActiveScene(); }

  // The middle of a coin standing across the view, drawn with the light travelling along `light`.
  Color32 CoinFace(Vector3 light) {
    Shader::SetGlobalVector("_LightDirection", {light.x, light.y, light.z, 0});
    GameObject* coin = scene().CreateGameObject("Coin");
    PickupLooks::Coin(nullptr)(*coin);
    RenderTexture target(32, 32, 24);
    GameObject* eye = scene().CreateGameObject("Camera");
    eye->transform()->SetPosition({0, 0, -3});
    auto* camera = eye->AddComponent<Camera>();
    camera->SetEnabled(false);
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::black();
    camera->targetTexture = &target;
    camera->Render();
    const Color32 c = target.GetPixel32(16, 16);
    detail::DestroyObjectNow(coin);
    detail::DestroyObjectNow(eye);
    return c;
  }
};

TEST_F(PickupPicturesTest, ACoinIsGoldOnItsShadedSideAndBrighterWhereTheLightFallsOnIt) {
  // The face towards the camera (-z) turned away from the light, then towards it.
  const Color32 shaded = CoinFace({0, -0.3f, -1});
  const Color32 lit = CoinFace({0, -0.3f, 1});
  // In shade, gold: a strong red, green well below it, almost no blue. Olive (the old lambert gold under the
  // bluish ambient) was dark, its green nearly as strong as its red.
  EXPECT_GT(shaded.r, 150) << int(shaded.r) << " " << int(shaded.g) << " " << int(shaded.b);
  EXPECT_GT(shaded.g, shaded.r * 0.5f);
  EXPECT_LT(shaded.g, shaded.r * 0.82f);
  EXPECT_LT(shaded.b, shaded.r * 0.3f);
  // In the light, bright and still warm (the highlight may run to yellow, never to white).
  EXPECT_GT(lit.r, 200) << int(lit.r) << " " << int(lit.g) << " " << int(lit.b);
  EXPECT_LT(lit.b, lit.r * 0.35f);
  EXPECT_GT(lit.r + lit.g, shaded.r + shaded.g);
}

TEST_F(PickupPicturesTest, EveryPowerupBoxShowsAnIconOfItsOwn) {
  // The shapes differ from each other over a good part of the face.
  constexpr int n = 24;
  for (int a = 0; a < PowerupIcons::kIcons; ++a)
    for (int b = a + 1; b < PowerupIcons::kIcons; ++b) {
      int differ = 0;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          const float x = (i + 0.5f) / n * 2 - 1, y = (j + 0.5f) / n * 2 - 1;
          differ += (PowerupIcons::Coverage(a, x, y, 0.05f) > 0.5f) != (PowerupIcons::Coverage(b, x, y, 0.05f) > 0.5f);
        }
      EXPECT_GT(differ, n * n / 20) << "icons " << a << " and " << b;
    }

  // Each kind's box reads its own cell of the shared atlas on every face.
  GameObject* box = scene().CreateGameObject("Box");
  PickupLooks::PowerupBox(nullptr)(*box);
  const auto* powerup = box->GetComponent<Powerup>();
  ASSERT_EQ(powerup->PowerupMeshes.size(), static_cast<size_t>(PowerupIcons::kIcons));
  for (int k = 0; k < PowerupIcons::kIcons; ++k) {
    const Vector2 lo = PowerupIcons::CellUV(k, {0, 0}), hi = PowerupIcons::CellUV(k, {1, 1});
    for (Vector2 uv : powerup->PowerupMeshes[static_cast<size_t>(k)]->uv()) {
      EXPECT_GE(uv.x, lo.x - 1e-5f);
      EXPECT_LE(uv.x, hi.x + 1e-5f);
      EXPECT_GE(uv.y, lo.y - 1e-5f);
      EXPECT_LE(uv.y, hi.y + 1e-5f);
    }
  }
  // The atlas's cells differ where the icons do: the middles of repair and bomb, say.
  const auto atlas = PowerupIcons::Atlas(PickupLooks::PowerupColors());
  EXPECT_EQ(atlas->width(), PowerupIcons::kColumns * PowerupIcons::kCell);
  int differ = 0;
  for (int j = 0; j < PowerupIcons::kCell; ++j)
    for (int i = 0; i < PowerupIcons::kCell; ++i) {
      const Color32 a = atlas->GetPixel32(i, j), b = atlas->GetPixel32(2 * PowerupIcons::kCell + i, j);
      differ += a.r != b.r || a.g != b.g || a.b != b.b;
    }
  EXPECT_GT(differ, PowerupIcons::kCell * PowerupIcons::kCell / 4);
}

}  // namespace
}  // namespace ovalon::test
