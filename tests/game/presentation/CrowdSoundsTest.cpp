// The crowd follows the camera the game looks from, leans out towards the stands and swells beside them.
#include <gtest/gtest.h>

#include <cmath>

#include "TestOval.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "game/core/TrackManager.h"
#include "game/presentation/CrowdSounds.h"

namespace ovalon::test {
namespace {

class CrowdSoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    crowd = scene()->CreateGameObject("Crowd")->AddComponent<CrowdSounds>();
    crowd->clip = AudioClip::Create("crowd", 1000, 1, 1000);
    crowd->SetInstance();
    crowd->Initialize();
  }
  void TearDown() override { Engine::Reset(); }
  static Scene* scene() { return SceneManager::GetActiveScene(); }

  // A camera rig: the rig, an empty child and the camera below it.
  GameObject* Rig(const char* name, Vector3 cameraAt) {
    GameObject* rig = scene()->CreateGameObject(name);
    GameObject* arm = scene()->CreateGameObject("arm", rig->transform());
    GameObject* camera = scene()->CreateGameObject("camera", arm->transform());
    camera->AddComponent<Camera>();
    camera->transform()->SetPosition(cameraAt);
    return rig;
  }

  CrowdSounds* crowd = nullptr;
};

TEST_F(CrowdSoundsTest, TheCrowdSurroundsTheInfieldAndLeansOutTowardsTheStandsBeyond) {
  MakeTestOval(*scene());
  struct Case {
    Vector3 camera;
    Vector3 crowdAt;
    float spread;
  } cases[] = {
      {{10, 2, 5}, {10, 2, 5}, 180},        // inside 20 m: at the camera, all round
      {{30, 0, 0}, {30.5f, 0, 0}, 130},     // half way out: half a metre, half way narrowed
      {{100, 1, 0}, {101, 1, 0}, 80},       // on the track's right-hand end: a metre further out
      {{0, 3, -60}, {0, 3, -61}, 80},       // on the near straight
      {{-100, 1, 0}, {-101, 1, 0}, 80},
  };
  // (The way round is the chord to the point a degree on, a hair off the tangent: a centimetre or two.)
  for (const Case& c : cases) {
    float spread = 0;
    Vector3 at = CrowdSounds::Place(c.camera, spread);
    EXPECT_NEAR(at.x, c.crowdAt.x, 0.02f) << c.camera.x << " " << c.camera.z;
    EXPECT_NEAR(at.y, c.crowdAt.y, 1e-3f);
    EXPECT_NEAR(at.z, c.crowdAt.z, 0.02f) << c.camera.x << " " << c.camera.z;
    EXPECT_NEAR(spread, c.spread, 1e-3f);
  }

  // Following a rig: its first camera, also while the rig is still switched off; the sound moves after the
  // frame's other work, and its spread with it.
  GameObject* chase = Rig("Chase", {100, 1, 0});
  chase->SetActive(false);
  crowd->SetTarget(chase);
  chase->SetActive(true);
  Engine::RunFrames(1, 0.02);
  EXPECT_NEAR(crowd->transform()->position().x, 101, 0.02f);
  EXPECT_NEAR(crowd->m_audioSource->spread, 80, 1e-3f);
  EXPECT_TRUE(crowd->m_audioSource->isPlaying());
  EXPECT_TRUE(crowd->m_audioSource->loop);
  crowd->SetTarget(Rig("Menu", {5, 40, 0}));
  Engine::RunFrames(1, 0.02);
  EXPECT_NEAR(crowd->transform()->position().y, 40, 1e-3f);
  crowd->SetTarget(nullptr);  // no rig: stays with the last camera
  Engine::RunFrames(1, 0.02);
  EXPECT_NEAR(crowd->transform()->position().y, 40, 1e-3f);
}

TEST_F(CrowdSoundsTest, TheCrowdIsLoudestBesideTheBiggestStandAndQuietAlongTheOpenBends) {
  crowd->volume = 0.5f;
  crowd->farShare = 0.3f;
  crowd->nearDistance = 8;
  crowd->farDistance = 60;
  // The grandstand along the far straight, a smaller stand (half the crowd) along the near one.
  crowd->stands[0] = {0.6f, 2.5f, 130, 90, 1.0f};
  crowd->stands[1] = {0.6f + 3.14159f, 2.5f + 3.14159f, 130, 90, 0.5f};
  crowd->standCount = 2;
  struct Case {
    Vector3 camera;
    float volume;
  } cases[] = {
      {{0, 2, 85}, 0.5f},                         // beside the grandstand
      {{0, 2, 60}, 0.5f * (0.3f + 0.7f * (1 - 22.0f / 52))},  // across the track from it
      {{0, 2, -85}, 0.5f * (0.3f + 0.7f * 0.5f)},  // beside the smaller stand
      {{150, 2, 0}, 0.5f * 0.3f},                 // out beyond the bend, far from both
  };
  for (const Case& c : cases) EXPECT_NEAR(crowd->VolumeAt(c.camera), c.volume, 2e-3f) << c.camera.z;
  // Nearer the stand is louder, all the way.
  float previous = 0;
  for (float z = 0; z <= 85; z += 5) {
    const float v = crowd->VolumeAt({0, 2, z});
    EXPECT_GE(v, previous) << z;
    previous = v;
  }
  // It follows the camera from frame to frame.
  crowd->SetTarget(Rig("Chase", {0, 2, 85}));
  Engine::RunFrames(1, 0.02);
  EXPECT_NEAR(crowd->m_audioSource->volume, 0.5f, 2e-3f);
}

}  // namespace
}  // namespace ovalon::test
