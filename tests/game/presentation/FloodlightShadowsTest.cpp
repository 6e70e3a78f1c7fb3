// The floodlight shadows under a car: shown on the ground near the camera, faded with distance and height,
// hidden beyond 75 m, 3 m up or while the car is inactive; each shadow sweeps across and is invisible at the
// ends of its sweep.
#include "game/presentation/FloodlightShadows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TestOval.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/TrackManager.h"

namespace ovalon::test {
namespace {

constexpr int kGround = 8;

class FloodlightShadowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Scene& scene = *SceneManager::GetActiveScene();
    GameObject* ground = scene.CreateGameObject("Ground");
    ground->layer = kGround;
    auto* box = ground->AddComponent<BoxCollider>();
    box->SetSize({600, 1, 600});
    box->SetCenter({0, -0.5f, 0});
    track = MakeTestOval(scene);
    GameObject* cam = scene.CreateGameObject("Camera");
    cam->tag = "MainCamera";
    camera = cam->AddComponent<Camera>();
    body = scene.CreateGameObject("Body")->transform();
    GameObject* go = scene.CreateGameObject("Shadows");
    go->AddComponent<MeshFilter>();
    go->AddComponent<MeshRenderer>(std::make_shared<Material>("Unlit/Color"));
    shadows = go->AddComponent<FloodlightShadows>();
    shadows->groundLayers = 1 << kGround;
    shadows->Initialize(body, Bounds({0, 0.6f, 0}, {2.0f, 1.2f, 4.4f}));
  }
  void TearDown() override { Engine::Reset(); }

  // The body on the middle lane at `theta`, `height` above the road, the camera `distance` away from it.
  float Place(float theta, float height, float distance) {
    const Vector3 p{100 * std::cos(theta), height, 60 * std::sin(theta)};
    body->SetPositionAndRotation(p, Quaternion::LookRotation({-std::sin(theta), 0, std::cos(theta)}));
    camera->transform()->SetPosition(p + Vector3{0, 0, distance});
    Physics::SyncTransforms();
    shadows->Rebuild();
    return Darkest();
  }
  // How much the darkest vertex darkens (0: none).
  float Darkest() const {
    float darkest = 1;
    for (const Color& c : shadows->mesh()->colors()) darkest = std::min(darkest, c.r);
    return 1 - darkest;
  }

  TrackManager* track = nullptr;
  Camera* camera = nullptr;
  Transform* body = nullptr;
  FloodlightShadows* shadows = nullptr;
};

TEST_F(FloodlightShadowsTest, FadesWithDistanceAndHeightAndHidesBeyond) {
  ASSERT_EQ(shadows->mesh()->vertexCount(), 24);
  ASSERT_EQ(shadows->mesh()->GetTriangles().size(), 48u);
  const float full = Place(0.3f, 0.4f, 10);
  ASSERT_TRUE(shadows->shown());
  EXPECT_GT(full, 0.3f);
  struct Case {
    float height, distance;
    bool shown;
    float share;  // of the full darkening; negative: less than full, more than none
  } cases[] = {
      {0.4f, 67.08f, true, 1.0f},  // d² 4500: still full
      {0.4f, 72.0f, true, -1},     // fading
      {0.4f, 76.0f, false, 0},     // beyond 75 m
      {1.0f, 10.0f, true, 1.0f},   // 1 m up: full
      {1.5f, 10.0f, true, 0.5f},   // half-way between 1 m and 2 m
      {3.5f, 10.0f, false, 0},     // the probe finds no ground
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.height << " m up, " << c.distance << " m away");
    const float dark = Place(0.3f, c.height, c.distance);
    EXPECT_EQ(shadows->shown(), c.shown);
    if (!c.shown) continue;
    if (c.share >= 0) EXPECT_NEAR(dark, full * c.share, 0.01f);
    else EXPECT_TRUE(dark > 0.01f && dark < full - 0.01f) << dark;
  }
  // Inactive: hidden; active again: back.
  body->gameObject()->SetActive(false);
  Place(0.3f, 0.4f, 10);
  EXPECT_FALSE(shadows->shown());
  body->gameObject()->SetActive(true);
  Place(0.3f, 0.4f, 10);
  EXPECT_TRUE(shadows->shown());
}

TEST_F(FloodlightShadowsTest, EachShadowSweepsAcrossAndVanishesAtItsEnds) {
  // At theta 0 the first shadow starts its sweep (invisible), the third is in its middle (darkest).
  Place(0.0f, 0.4f, 10);
  const std::vector<Color>& colors = shadows->mesh()->colors();
  const std::vector<Vector3>& v = shadows->mesh()->vertices();
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(colors[static_cast<size_t>(k)].r, 1.0f, 1e-4f);
  // The third: darkest at its corner next to the car (P1), white on the far line, 6 m out along the light.
  EXPECT_NEAR(colors[12 + 1].r, FloodlightShadows::SHADOW_COLOR.r, 1e-3f);
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(colors[static_cast<size_t>(12 + k)].r, 1.0f, 1e-4f);
  EXPECT_NEAR((v[12 + 4] - v[12 + 1]).magnitude(), shadows->shadowLength, 1e-3f);
  // Straight across the track towards the infield: from theta 0 that is towards -x, in the car's frame
  // (facing +z there) to its left.
  EXPECT_LT(v[12 + 4].x, v[12 + 1].x - 5.0f);
  // A sixth of a lap on, every shadow is back where it was.
  Place(0.0f + 2.0f * 3.14159265f / 6.0f, 0.4f, 10);
  EXPECT_NEAR(shadows->mesh()->colors()[1].r, 1.0f, 0.02f);
}

}  // namespace
}  // namespace ovalon::test
