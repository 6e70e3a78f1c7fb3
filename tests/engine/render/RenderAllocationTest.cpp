// A steady frame of rendering allocates nothing: an off-screen camera drawing opaque and transparent
// meshes, a particle system emitting and losing particles, an animator looping through its states.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

class RenderAllocationTest : public RenderSceneTest {};

TEST_F(RenderAllocationTest, SteadyFramesAllocateNothing) {
  RenderTexture target(64, 64, 24);
  GameObject* camObject = Make("camera");
  Camera* cam = camObject->AddComponent<Camera>();
  cam->targetTexture = &target;
  cam->clearFlags = CameraClearFlags::SolidColor;
  auto tex = MakeTexture(8, 8, [](int x, int y) { return Color32{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 30), 0, 200}; },
                         FilterMode::Bilinear, TextureWrapMode::Repeat);
  for (int i = 0; i < 6; ++i) {
    auto mat = MakeMaterial(i % 2 ? "Sprites/Default" : "Standard");
    mat->SetMainTexture(tex);
    MakeRenderer("mesh " + std::to_string(i), QuadMesh(-1, -1, 1, 1), mat, {i - 3.0f, 0.5f * i - 1.0f, 5.0f + i});
  }
  GameObject* fx = Make("sparks");
  ParticleSystem* ps = fx->AddComponent<ParticleSystem>();
  ps->rateOverTime = 120.0f;
  ps->startLifetime = 0.3f;
  ps->bursts.push_back({0.1f, 5, 10});
  Animator* anim = Make("anim")->AddComponent<Animator>();
  float value = 0;
  anim->AddState("A", 0.2f, [&value](float t) { value = t; });
  anim->AddState("B", 0.2f, [&value](float t) { value = -t; });
  anim->AddTransition("A", "B", {}, 1.0f);
  anim->AddTransition("B", "A", {{AnimatorConditionMode::Trigger, "Again"}});

  auto frames = [&](int n) {
    for (int f = 0; f < n; ++f) {
      if (f % 20 == 0) anim->SetTrigger("Again");
      fx->transform()->SetPosition({0.01f * f, 0, 0});
      Engine::Frame(kDt);
    }
  };
  frames(120);  // warm up: pools, lists and parameters reach their working size
  AllocationCounter::Scope scope;
  frames(120);
  EXPECT_EQ(scope.count(), 0);
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_GT(target.GetPixel32(32, 32).a, 0);
}

}  // namespace
}  // namespace ovalon::test
