// Crash effects: sparks for fast impacts, a crash sound for any impact above a whisper (the weighted closing
// speeds of all contact points add up), at most one sound per car every 0.1 s.
#include "CarTestScene.h"
#include "engine/render/ParticleSystem.h"
#include "game/cars/CrashEffects.h"

namespace ovalon::test {
namespace {

class CrashEffectsTest : public CarTestScene {
 protected:
  void SetUp() override {
    CarTestScene::SetUp();
    Physics::SetGravity(Vector3::zero());
    gm = Effects();
  }
  int PlayingSparks() const {
    int n = 0;
    for (ParticleSystem* p : gm->sparks()) n += p->isPlaying();
    return n;
  }
  // A car driving at `speed` into a wall 0.5 m ahead; returns its crash effects after the hit.
  CrashEffects* Hit(float speed) {
    GameObject* wall = scene()->CreateGameObject("wall");
    wall->AddComponent<BoxCollider>()->SetSize({10, 10, 1});
    wall->transform()->SetPosition({0, 0.5f, 3});
    CarPhysics* car = Car("car", {});
    auto* effects = car->gameObject()->AddComponent<CrashEffects>();
    SetLocalVelocity(car, {0, 0, speed});
    const int steps = static_cast<int>(0.5f / speed / 0.02f) + 5;  // past the moment of contact
    for (int i = 0; i < steps && effects->canPlaySound && PlayingSparks() == 0; ++i) Steps(1);
    return effects;
  }

  GraphicsManager* gm = nullptr;
};

TEST_F(CrashEffectsTest, FastImpactsSparkAndEveryAudibleOneBlocksTheNextSoundBriefly) {
  struct Case {
    float speed;
    bool sparks, sound;
  } cases[] = {{10, true, true}, {2, false, true}, {0.3f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    CrashEffects* effects = Hit(c.speed);
    EXPECT_EQ(PlayingSparks() > 0, c.sparks);
    EXPECT_EQ(effects->canPlaySound, !c.sound);
    Steps(6);  // 0.12 s
    EXPECT_TRUE(effects->canPlaySound);
    Reset();
    Physics::SetGravity(Vector3::zero());
    gm = Effects();
  }
}

}  // namespace
}  // namespace ovalon::test
