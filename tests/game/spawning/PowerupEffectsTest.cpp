// The turbo's looks: the full-screen stretch on a camera's picture (its fades, the shader globals, the
// reworked picture) and the particles fitted to the player's body; and the powerup rig on a scene with no
// camera at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "PowerupScene.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "game/presentation/ShaderIDs.h"
#include "game/spawning/TurboParticles.h"
#include "game/spawning/TurboStretch.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

using PT = PowerupTypes;

class PowerupEffectsTest : public PowerupScene {
 protected:
  // An off-screen camera that sees nothing but its grey clear colour, with the stretch on it.
  TurboStretch* StretchCamera() {
    picture = std::make_shared<RenderTexture>(48, 32);
    GameObject* go = Object("Stretch Camera");
    go->transform()->SetPosition({0, -500, 0});
    camera = go->AddComponent<Camera>();
    camera->targetTexture = picture.get();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color{0.6f, 0.6f, 0.6f, 1};
    camera->cullingMask = 0;
    auto* stretch = go->AddComponent<TurboStretch>();
    stretch->SetEnabled(false);
    // Another camera renders too; the stretch runs only after its own.
    other = std::make_shared<RenderTexture>(8, 8);
    auto* second = Object("Other Camera")->AddComponent<Camera>();
    second->targetTexture = other.get();
    second->cullingMask = 0;
    return stretch;
  }
  float Brightness(int x, int y) const {
    const Color32 c = picture->data()[y * picture->width() + x];
    return (c.r + c.g + c.b) / (3.0f * 255.0f);
  }

  std::shared_ptr<RenderTexture> picture, other;
  Camera* camera = nullptr;
};

TEST_F(PowerupEffectsTest, StretchFadesInAndOutOverItsTimeAndSwitchesItselfOff) {
  TurboStretch* stretch = StretchCamera();
  stretch->FadeIn(0.5f);
  EXPECT_TRUE(stretch->enabled());
  EXPECT_EQ(stretch->fadeState, FadeState::In);
  EXPECT_FLOAT_EQ(stretch->overallIntensity, 0.0f);
  Seconds(0.25);
  EXPECT_NEAR(stretch->overallIntensity, 0.5f, 0.05f);
  EXPECT_NEAR(Shader::GetGlobalFloat(ShaderIDs::TurboStretchIntensity), stretch->stretchIntensity * stretch->overallIntensity, 1e-6f);
  EXPECT_NEAR(Shader::GetGlobalFloat(ShaderIDs::TurboVignetteIntensity), stretch->vignetteIntensity * stretch->overallIntensity, 1e-6f);
  Seconds(0.3);
  EXPECT_FLOAT_EQ(stretch->overallIntensity, 1.0f);
  EXPECT_EQ(stretch->fadeState, FadeState::None);
  // Fading in again while it shows starts from where it is.
  stretch->FadeIn(0.5f);
  EXPECT_FLOAT_EQ(stretch->overallIntensity, 1.0f);
  stretch->FadeOut(0.2f);
  Seconds(0.1);
  EXPECT_NEAR(stretch->overallIntensity, 0.5f, 0.11f);
  EXPECT_TRUE(stretch->enabled());
  Seconds(0.15);
  EXPECT_FALSE(stretch->enabled());
  EXPECT_EQ(stretch->fadeState, FadeState::None);
  EXPECT_FLOAT_EQ(stretch->overallIntensity, 0.0f);
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat(ShaderIDs::TurboVignetteIntensity), 0.0f);
}

TEST_F(PowerupEffectsTest, StretchDarkensTheEdgesOfThePictureOnlyWhileOn) {
  TurboStretch* stretch = StretchCamera();
  Frames(1);
  const float plainCorner = Brightness(0, 0);
  EXPECT_NEAR(plainCorner, Brightness(24, 16), 0.01f);
  stretch->FadeIn(0.1f);
  Seconds(0.2);
  EXPECT_LT(Brightness(0, 0), plainCorner - 0.1f);
  EXPECT_NEAR(Brightness(24, 16), plainCorner, 0.05f);
  stretch->FadeOut(0.1f);
  Seconds(0.2);
  EXPECT_NEAR(Brightness(0, 0), plainCorner, 0.01f);
}

// The window's camera has its picture on the GPU: the streaks and the vignette show on a quad in front of it.
TEST_F(PowerupEffectsTest, OnTheWindowsCameraTheStretchShowsAnOverlayFillingTheView) {
  GameObject* go = Object("Window Camera");
  auto* window = go->AddComponent<Camera>();
  window->fieldOfView = 60.0f;
  auto* stretch = go->AddComponent<TurboStretch>();
  GameObject* quad = Object("Overlay", go->transform());
  auto* overlay = quad->AddComponent<MeshRenderer>(std::make_shared<Material>("Unlit/Transparent"));
  overlay->SetEnabled(false);
  stretch->overlay = overlay;
  stretch->SetEnabled(false);
  stretch->FadeIn(0.1f);
  Seconds(0.2);
  ASSERT_TRUE(overlay->enabled());
  const Vector3 at = quad->transform()->localPosition();
  EXPECT_GT(at.z, window->nearClipPlane);
  const float height = 2.0f * at.z * std::tan(30.0f * Mathf::Deg2Rad);
  EXPECT_NEAR(quad->transform()->localScale().y, height, 1e-4f);
  EXPECT_NEAR(quad->transform()->localScale().x, height * window->aspect(), 1e-4f);
  EXPECT_GT(overlay->material()->color().a, 0.5f);
  EXPECT_EQ(overlay->material()->mainTexture(), stretch->texture);
  stretch->FadeOut(0.1f);
  Seconds(0.2);
  EXPECT_FALSE(overlay->enabled());
}

// The first turbo of a run comes mid-run: its first frame on the window's camera must not touch the heap.
TEST_F(PowerupEffectsTest, TheStretchsFirstFrameOnTheWindowsCameraAllocatesNothing) {
  GameObject* go = Object("Window Camera");
  auto* window = go->AddComponent<Camera>();
  auto* stretch = go->AddComponent<TurboStretch>();
  GameObject* quad = Object("Overlay", go->transform());
  auto* overlay = quad->AddComponent<MeshRenderer>(std::make_shared<Material>("Unlit/Transparent"));
  stretch->SetOverlay(overlay);
  // The overlay has been drawn before (the renderers' list has room for it).
  overlay->SetEnabled(true);
  overlay->SetEnabled(false);
  stretch->overallIntensity = 1.0f;
  int64_t allocations = 0;
  {
    AllocationCounter::Scope scope;
    stretch->OnRenderImage(*window, nullptr);
    allocations = scope.count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(overlay->enabled());
  EXPECT_EQ(overlay->material()->mainTexture(), stretch->texture);
  EXPECT_FLOAT_EQ(overlay->material()->color().a, Mathf::Clamp01(stretch->vignetteIntensity * 2.0f));
}

TEST_F(PowerupEffectsTest, TurboRunsTheStretchOnTheGameCamera) {
  TurboStretch* stretch = StretchCamera();
  powerups->turboStretchEffect = stretch;
  Take(PT::Turbo);
  Seconds(1.2);
  EXPECT_TRUE(stretch->enabled());
  EXPECT_FLOAT_EQ(stretch->overallIntensity, 1.0f);
  Seconds(PowerupUpgrades::turboDuration() - 1.2 + 0.7);
  EXPECT_FALSE(stretch->enabled());
  Take(PT::Turbo);
  Seconds(1.0);
  powerups->ResetPowerups();
  EXPECT_FALSE(stretch->enabled());
}

TEST_F(PowerupEffectsTest, TurboParticlesFitTheBody) {
  auto* fitter = car->GetComponent<TurboParticles>();
  ASSERT_NE(fitter, nullptr);
  CarBody* body = physics->m_carBody;
  ASSERT_EQ(body->wheelCount(), 4);
  // A three-wheeler, turned and raised, leaves the fourth spray off.
  car->transform()->SetPositionAndRotation({10, 2, 5}, Quaternion::Euler(0, 30, 0));
  GameObject* spare = body->wheels.back()->gameObject();
  body->wheels.pop_back();
  fitter->OnBodyChange(*body);
  Transform* frame = body->transform();
  for (int i = 0; i < 3; ++i) {
    Transform* spray = fitter->wheelParticles[static_cast<size_t>(i)];
    EXPECT_TRUE(spray->gameObject()->activeSelf());
    const Vector3 local = frame->InverseTransformPoint(spray->position());
    const Vector3 wheel = frame->InverseTransformPoint(body->wheels[static_cast<size_t>(i)]->position());
    EXPECT_NEAR(local.x, wheel.x, 1e-4f);
    EXPECT_NEAR(local.y, 0.0f, 1e-4f);
    EXPECT_NEAR(local.z, wheel.z, 1e-4f);
  }
  EXPECT_FALSE(fitter->wheelParticles[3]->gameObject()->activeSelf());
  const Bounds b = body->bounds();
  const float s = std::max(b.size().x, b.size().y) * TurboParticles::kWaveScale;
  EXPECT_NEAR((frame->InverseTransformPoint(fitter->boostWave->position()) - b.center).magnitude(), 0.0f, 1e-4f);
  EXPECT_NEAR(fitter->boostWave->localScale().x, s, 1e-4f);
  EXPECT_NEAR(fitter->boostWave->localScale().z, b.size().z + TurboParticles::kWaveExtraDepth, 1e-4f);
  body->wheels.push_back(spare->transform());
}

// A scene with just a car and the rig: no camera, no sound pool, no health, no spawner.
class PowerupRigTest : public FreshStore {};

TEST_F(PowerupRigTest, WorksOnABareSceneWithoutACamera) {
  Engine::Reset();
  Scene* scene = SceneManager::GetActiveScene();
  GameObject* car = scene->CreateGameObject("Car");
  car->AddComponent<Rigidbody>()->SetKinematic(true);
  PowerupManager* powerups = PowerupRig::Build(*scene, *car);
  ASSERT_NE(powerups, nullptr);
  EXPECT_EQ(powerups->turboStretchEffect, nullptr);
  powerups->SetInstance();
  powerups->Initialize();
  EXPECT_EQ(PowerupReceiver::current.get(), powerups);
  // The instant ones first (their slots are free again after two seconds), then the lasting ones.
  for (PT type : {PT::Repair, PT::Bomb, PT::Shrink}) powerups->AcquirePowerup(static_cast<int>(type));
  Engine::RunFrames(110, 0.02);
  for (PT type : {PT::Metal, PT::Multiplier, PT::Ice, PT::Magnet, PT::Turbo})
    powerups->AcquirePowerup(static_cast<int>(type));
  EXPECT_TRUE(PowerupManager::instance->isTurbo() && PowerupManager::instance->isMetal() && powerups->isMagnet());
  Engine::RunFrames(100, 0.02);
  powerups->ResetPowerups();
  EXPECT_FALSE(PowerupManager::instance->isTurbo());
  Engine::Reset();
  EXPECT_EQ(PowerupReceiver::current.get(), nullptr);
}

}  // namespace
}  // namespace ovalon::test
