/*
 * Runs one GraphicsManager in a small scene and checks how it lends particle systems, moves them
 * with their targets, takes them back, and how it fills the jumbotron texture and the blur
 * settings. A request takes a system out of its group's pool and starts it, running frames moves
 * it along with its target, and a Pool call or a deactivated target sends it back. The game mode
 * is shared state outside the manager and decides whether tyre smoke and dirt are lent, so tests
 * that use those two set it before they ask.
 */
#include "game/presentation/GraphicsManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "game/flow/GameplayManager.h"
#include "game/presentation/CustomBloom.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

using Group = GraphicsManager::Group;
using Mode = GameplayManager::GameMode;

// Moves its object in LateUpdate: the effects must follow where it ends the frame, even though this
// component comes after the manager in scene order.
class LateMover : public Behaviour {
 public:
  // Added once per frame and not scaled by time, so n frames move the object by exactly n steps.
  Vector3 step{1, 0, 0};
  void LateUpdate() override { transform()->SetPosition(transform()->position() + step); }
};

// Each test gets a fresh scene with one initialised manager. The manager belongs to a scene
// object, so gm is a plain pointer that must not be used after Engine::Reset.
class GraphicsManagerTest : public ::testing::Test {
 protected:
  // The reset comes first, because the new objects must land in the scene the test will use. The
  // fixed seed makes random draws repeat from run to run, and the manager is registered before it
  // is initialised.
  void SetUp() override {
    Engine::Reset();
    Random::InitState(5);
    GameObject* go = scene()->CreateGameObject("Graphics");
    gm = go->AddComponent<GraphicsManager>();
    gm->SetInstance();
    gm->Initialize();
  }
  void TearDown() override { Engine::Reset(); }
  static Scene* scene() { return SceneManager::GetActiveScene(); }
  static Transform* MakeCar(const char* name, Vector3 position = {}) {
    GameObject* go = scene()->CreateGameObject(name);
    go->transform()->SetPosition(position);
    return go->transform();
  }
  // One entry point for all six groups, so that a table of cases can loop over them. With
  // `current` left null nothing can be kept, and each call has to take another system from the
  // pool.
  ParticleSystem* Request(Group g, Transform* target, Vector3 offset = {}, ParticleSystem* current = nullptr) {
    switch (g) {
      case Group::Fire: return gm->RequestFire(current, target, offset, false);
      case Group::Smoke: return gm->RequestSmoke(current, target, offset, false);
      case Group::TireSmoke: return gm->RequestTireSmoke(current, target, offset, false);
      case Group::Oil: return gm->RequestOil(current, target, offset, false);
      case Group::Dirt: return gm->RequestDirt(current, target, offset, false);
      case Group::Marker: return gm->RequestMarker(current, target, offset, false, Color::red());
    }
    return nullptr;
  }
  // The step is fixed, so frame counts translate to time: 20 frames are a third of a second and
  // 120 are two seconds.
  static void Frames(int n) { Engine::RunFrames(n, 1.0 / 60.0); }

  GraphicsManager* gm = nullptr;
};

TEST_F(GraphicsManagerTest, EachPoolLendsItsSizeAndThenNothing) {
  struct Case {
    Group group;
    Mode mode;
    int size;
  };
  // Each row names a mode in which its group lends at all: tyre smoke would get null in Dustara,
  // and dirt would get null outside it.
  const Case cases[] = {{Group::Fire, Mode::Ovalon, 10},     {Group::Smoke, Mode::Mirrex, 10},
                        {Group::TireSmoke, Mode::Ovalon, 40}, {Group::Oil, Mode::Dustara, 40},
                        {Group::Dirt, Mode::Dustara, 60},     {Group::Marker, Mode::Ovalon, 40}};
  Transform* car = MakeCar("car");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.group));
    RunState::SetMode(c.mode);
    EXPECT_EQ(gm->PooledCount(c.group), c.size);
    std::set<ParticleSystem*> lent;
    for (int i = 0; i < c.size; ++i) {
      ParticleSystem* ps = Request(c.group, car, {static_cast<float>(i), 0, 0});
      ASSERT_NE(ps, nullptr) << i;
      EXPECT_TRUE(ps->isPlaying());
      // A set drops duplicates, so its size falls short of the pool size if one system is lent
      // twice.
      lent.insert(ps);
    }
    EXPECT_EQ(static_cast<int>(lent.size()), c.size);  // each one lent once
    // An empty pool answers null. It neither grows nor takes an effect away from its holder, so
    // callers must be ready for null.
    EXPECT_EQ(Request(c.group, car), nullptr);
    EXPECT_EQ(gm->ActiveCount(c.group), c.size);
    EXPECT_EQ(gm->PooledCount(c.group), 0);
  }
  // Nothing was made beyond the pools and the one-shot sets.
  int made = 0;
  gm->particlesParent()->gameObject()->scene()->ForEachObject([&](GameObject& go) {
    if (go.GetComponent<ParticleSystem>()) ++made;
  }, true);
  // The six pools make 200 and the one-shot systems 54 more, 254 in all. A change to a pool size
  // has to be repeated here and in the table above.
  EXPECT_EQ(made, 10 + 10 + 40 + 40 + 60 + 40 + 40 + 10 + 4);
}

TEST_F(GraphicsManagerTest, TyreSmokeOnlyOnPavedTracksAndDirtOnlyOnTheDirtTrack) {
  Transform* car = MakeCar("car");
  struct Case {
    Mode mode;
    bool smoke, dirt;
  };
  for (Case c : {Case{Mode::Ovalon, true, false}, Case{Mode::Mirrex, true, false}, Case{Mode::Dustara, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    RunState::SetMode(c.mode);
    // These are the short forms without a current effect. The calls below pass the result back in,
    // so a refused mode is also tried with a null current.
    ParticleSystem* smoke = gm->RequestTireSmoke(car, {}, false);
    ParticleSystem* dirt = gm->RequestDirt(car, {}, false);
    EXPECT_EQ(smoke != nullptr, c.smoke);
    EXPECT_EQ(dirt != nullptr, c.dirt);
    EXPECT_EQ(gm->RequestTireSmoke(smoke, car, {}, false) != nullptr, c.smoke);
    EXPECT_EQ(gm->RequestDirt(dirt, car, {}, false) != nullptr, c.dirt);
    // Takes back what this mode lent, so the next mode starts with full pools and no effect left
    // on the car.
    gm->ClearAllParticles();
  }
}

TEST_F(GraphicsManagerTest, RequestWithCurrentKeepsAnEffectThatFollowsTheSameTarget) {
  Transform* a = MakeCar("a");
  Transform* b = MakeCar("b");
  ParticleSystem* smoke = gm->RequestSmoke(a, {0, 1, 0}, false);
  ASSERT_NE(smoke, nullptr);
  // Same target: kept as it is, offset not updated, nothing else taken.
  EXPECT_EQ(gm->RequestSmoke(smoke, a, {5, 5, 5}, true), smoke);
  // The second request asked for (5, 5, 5) with matched rotation, yet the values of the first one
  // still stand. A caller that wants a new offset has to give the effect back first.
  EXPECT_EQ(gm->FindTarget(Group::Smoke, smoke)->targetLocalPosition, Vector3(0, 1, 0));
  EXPECT_FALSE(gm->FindTarget(Group::Smoke, smoke)->matchRotation);
  EXPECT_EQ(gm->ActiveCount(Group::Smoke), 1);
  // Another target: a fresh effect, and the old one is not given back.
  ParticleSystem* other = gm->RequestSmoke(smoke, b, {}, false);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, smoke);
  // The old effect stays lent after the change of target. A caller that still holds it must give
  // it back itself, or the pool runs one short.
  EXPECT_TRUE(gm->IsActive(Group::Smoke, smoke));
  // An effect of another group, or one already given back, is not kept.
  EXPECT_NE(gm->RequestFire(smoke, a, {}, false), smoke);
  // The pool calls return null so that a caller can clear its own handle in the same statement, as
  // in `smoke = PoolSmokeParticle(smoke)`.
  EXPECT_EQ(gm->PoolSmokeParticle(smoke), nullptr);
  // The stale handle no longer counts as current, so this is a fresh loan with its own offset. The
  // pool may hand out the very same system again, which is why the offset is compared and not the
  // pointer.
  ParticleSystem* again = gm->RequestSmoke(smoke, a, {0, 2, 0}, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(gm->FindTarget(Group::Smoke, again)->targetLocalPosition, Vector3(0, 2, 0));
}

TEST_F(GraphicsManagerTest, EffectsFollowWhereTheirTargetEndsTheFrame) {
  Transform* car = MakeCar("car", {10, 0, 0});
  car->SetRotation(Quaternion::Euler(0, 90, 0));
  // Added after the manager, so its LateUpdate moves the car late in the frame. An effect placed
  // too early would trail one unit behind.
  car->gameObject()->AddComponent<LateMover>();
  ParticleSystem* fire = gm->RequestFire(car, {0, 1, 2}, true);
  ParticleSystem* smoke = gm->RequestSmoke(car, {0, 1, 2}, false);
  ASSERT_NE(fire, nullptr);
  ASSERT_NE(smoke, nullptr);
  // Placed at once: (0, 1, 2) in the car's frame, turned 90° about y, is (2, 1, 0).
  EXPECT_LT(Vector3::Distance(fire->transform()->position(), {12, 1, 0}), 1e-4f);
  // Kept from before the frames run, because the unmatched effect must hold this exact rotation
  // while the other one takes the car's.
  Quaternion smokeRotation = smoke->transform()->rotation();
  Frames(3);
  // Three frames of one unit take the car from x 10 to 13, and the effects, two units ahead, from
  // 12 to 15.
  EXPECT_LT(Vector3::Distance(car->position(), {13, 0, 0}), 1e-4f);
  EXPECT_LT(Vector3::Distance(fire->transform()->position(), {15, 1, 0}), 1e-4f);
  EXPECT_LT(Vector3::Distance(smoke->transform()->position(), {15, 1, 0}), 1e-4f);
  EXPECT_LT(Quaternion::Angle(fire->transform()->rotation(), car->rotation()), 0.01f);
  EXPECT_EQ(smoke->transform()->rotation(), smokeRotation);  // only matched when asked
}

TEST_F(GraphicsManagerTest, DeactivatingACarReturnsItsEffectsWithinOneFrameAndKeepsTheirParticles) {
  RunState::SetMode(Mode::Ovalon);
  Transform* car = MakeCar("car");
  // Two of the effects follow this child and not the car itself. Switching the car off must reach
  // them too, so a target counts as inactive when its parent is.
  Transform* child = scene()->CreateGameObject("wheel", car)->transform();
  Transform* other = MakeCar("other", {50, 0, 0});
  std::vector<std::pair<Group, ParticleSystem*>> mine = {
      {Group::Fire, gm->RequestFire(car, {}, false)},
      {Group::Smoke, gm->RequestSmoke(car, {}, false)},
      {Group::TireSmoke, gm->RequestTireSmoke(child, {}, false)},
      {Group::Oil, gm->RequestOil(child, {}, true)},
      {Group::Marker, gm->RequestEnemyMarker(car)},
  };
  // The control: an effect in the same group on a car that stays active must not be touched.
  ParticleSystem* theirs = gm->RequestFire(other, {}, false);
  Frames(20);
  // Without particles already out, the later check that they live on would have nothing to prove.
  for (auto& [g, ps] : mine) ASSERT_GT(ps->particleCount(), 0);

  car->gameObject()->SetActive(false);
  Frames(1);
  for (auto& [g, ps] : mine) {
    SCOPED_TRACE(static_cast<int>(g));
    EXPECT_FALSE(gm->IsActive(g, ps));
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_GT(ps->particleCount(), 0);  // what was emitted lives on
  }
  // Two of the ten fire effects were lent and one came back, which leaves nine in the pool.
  EXPECT_EQ(gm->PooledCount(Group::Fire), 9);
  EXPECT_TRUE(gm->IsActive(Group::Fire, theirs));
  EXPECT_TRUE(theirs->isEmitting());
}

TEST_F(GraphicsManagerTest, GivingBackStopsAndPoolsOnlyWhatTheGroupLent) {
  Transform* car = MakeCar("car");
  Transform* other = MakeCar("other");
  ParticleSystem* a = gm->RequestOil(car, {}, false);
  ParticleSystem* b = gm->RequestOil(car, {}, false);
  Frames(10);
  ASSERT_GT(a->particleCount(), 0);
  // Not of this group, not following that transform, or none: nothing happens.
  EXPECT_EQ(gm->PoolFireParticle(a), nullptr);
  // The return value is null whether or not the call did anything, so the checks after these calls
  // look at the state of the effect.
  EXPECT_EQ(gm->PoolOilParticle(a, other), nullptr);
  EXPECT_EQ(gm->PoolOilParticle(nullptr), nullptr);
  EXPECT_TRUE(gm->IsActive(Group::Oil, a));
  EXPECT_TRUE(a->isEmitting());

  EXPECT_EQ(gm->PoolOilParticle(a, car), nullptr);
  EXPECT_FALSE(gm->IsActive(Group::Oil, a));
  EXPECT_GT(a->particleCount(), 0);  // stopped emitting only
  // A bool as second argument asks for the particles to be cleared, while a transform there limits
  // the call to effects that follow it.
  EXPECT_EQ(gm->PoolOilParticle(b, true), nullptr);
  EXPECT_EQ(b->particleCount(), 0);  // cleared
  EXPECT_EQ(gm->PooledCount(Group::Oil), 40);
  EXPECT_EQ(gm->PoolOilParticle(b), nullptr);  // twice is harmless
  EXPECT_EQ(gm->PooledCount(Group::Oil), 40);
}

TEST_F(GraphicsManagerTest, ClearAllParticlesEmptiesEveryGroupAtOnce) {
  // Dirt is lent in this mode, and the test needs a real dirt effect to clear.
  RunState::SetMode(Mode::Dustara);
  Transform* car = MakeCar("car");
  ParticleSystem* dirt = gm->RequestDirt(car, {}, false);
  ParticleSystem* fire = gm->RequestFire(car, {}, false);
  Frames(10);
  gm->PoolFireParticle(fire);  // back in the pool, particles still out
  // This is the harder half of the case: the effect is no longer active, so a clear that walked
  // just the active effects would leave its particles on screen.
  ASSERT_GT(fire->particleCount(), 0);
  gm->ClearAllParticles();
  for (int g = 0; g < GraphicsManager::GroupCount; ++g) {
    EXPECT_EQ(gm->ActiveCount(static_cast<Group>(g)), 0);
    EXPECT_EQ(gm->PooledCount(static_cast<Group>(g)), GraphicsManager::PoolSize(static_cast<Group>(g)));
  }
  EXPECT_EQ(dirt->particleCount(), 0);
  EXPECT_EQ(fire->particleCount(), 0);
  EXPECT_FALSE(dirt->isPlaying());
}

TEST_F(GraphicsManagerTest, MarkersTakeTheirColourAndTheShortFormsSitAboveTheTarget) {
  Transform* car = MakeCar("car", {3, 0, 0});
  ParticleSystem* friendMarker = gm->RequestFriendMarker(car);
  ParticleSystem* enemyMarker = gm->RequestEnemyMarker(car, {0, 4, 0}, true);
  // A null current is allowed and simply means a fresh marker.
  ParticleSystem* objective = gm->RequestObjectiveMarker(nullptr, car);
  EXPECT_EQ(friendMarker->startColor, gm->friendColor);
  EXPECT_EQ(enemyMarker->startColor, gm->enemyColor);
  EXPECT_EQ(objective->startColor, gm->objectiveColor);
  // Without an offset the marker sits one unit above its target and does not turn with it.
  EXPECT_EQ(gm->FindTarget(Group::Marker, friendMarker)->targetLocalPosition, Vector3(0, 1, 0));
  EXPECT_FALSE(gm->FindTarget(Group::Marker, friendMarker)->matchRotation);
  EXPECT_TRUE(gm->FindTarget(Group::Marker, enemyMarker)->matchRotation);
  // A friend turned enemy keeps its marker and shows the new colour.
  EXPECT_EQ(gm->RequestEnemyMarker(friendMarker, car), friendMarker);
  // The colour is applied even when the marker is kept, unlike the offset and the rotation flag of
  // a kept smoke effect.
  EXPECT_EQ(friendMarker->startColor, gm->enemyColor);
  EXPECT_EQ(gm->PoolMarker(friendMarker), nullptr);
  // Three markers were lent and one was given back.
  EXPECT_EQ(gm->ActiveCount(Group::Marker), 2);
}

TEST_F(GraphicsManagerTest, OneShotSetsRefuseWhenEverySystemIsStillPlaying) {
  // Each burst gets its index as x, so the position tells later which system served which call.
  for (int i = 0; i < GraphicsManager::sparksCount; ++i) ASSERT_TRUE(gm->SpawnSparks({static_cast<float>(i), 0, 0}));
  EXPECT_FALSE(gm->SpawnSparks({}));
  // The systems are used in order, so the eighth call went to index 7. The refused call above
  // asked for the origin and must not have moved a system that was still playing.
  EXPECT_EQ(gm->sparks()[7]->transform()->position(), Vector3(7, 0, 0));
  for (int i = 0; i < GraphicsManager::powerupExplosionCount; ++i)
    ASSERT_TRUE(gm->SpawnPowerupExplosion({0, 0, static_cast<float>(i)}, Color::blue()));
  EXPECT_FALSE(gm->SpawnPowerupExplosion({}, Color::red()));
  EXPECT_EQ(gm->powerupExplosions()[3]->startColor, Color::blue());
  Frames(1);
  EXPECT_GT(gm->sparks()[0]->particleCount(), 0);
  // Once their bursts have died out the sets are free again.
  Frames(120);
  EXPECT_TRUE(gm->SpawnSparks({}));
  EXPECT_TRUE(gm->SpawnPowerupExplosion({}, Color::green()));
}

TEST_F(GraphicsManagerTest, SingleSystemBurstsEmitTheirKeptCountAroundThePoint) {
  struct Case {
    // Lambdas without captures convert to plain function pointers, so the table can hold one call
    // for each burst.
    bool (*spawn)(GraphicsManager&, Vector3);
    ParticleSystem* system;
    int count;
  };
  const Case cases[] = {
      {[](GraphicsManager& m, Vector3 p) { return m.SpawnFireyExplosion(p); }, gm->fireyExplosion(),
       gm->fireyExplosionEmissionCount},
      {[](GraphicsManager& m, Vector3 p) { return m.SpawnIceExplosion(p); }, gm->iceExplosion(),
       gm->iceExplosionEmissionCount},
      {[](GraphicsManager& m, Vector3 p) { return m.SpawnShrink(p); }, gm->shrink(), gm->shrinkEmissionCount},
      {[](GraphicsManager& m, Vector3 p) { return m.SpawnCoinCollect(p); }, gm->coinCollect(),
       gm->coinCollectEmissionCount},
  };
  const Vector3 point{20, 2, -7};
  for (const Case& c : cases) {
    ASSERT_NE(c.system, nullptr);
    ASSERT_FALSE(c.system->bursts.empty());
    // The kept count comes from the system's own first burst, so a system without one would have
    // nothing to emit.
    EXPECT_EQ(c.count, c.system->bursts.front().maxCount);
    EXPECT_GT(c.count, 0);
    EXPECT_TRUE(c.spawn(*gm, point));
    // No frame has run since the spawn, so the particles must be emitted inside the call itself.
    ASSERT_EQ(c.system->particleCount(), c.count);
    for (const Particle& p : c.system->particles())
      EXPECT_LE(Vector3::Distance(c.system->WorldPosition(p), point), c.system->shape.radius + 1e-3f);
    // Unlike the sets, these single systems accept a new burst while the last one is still alive.
    EXPECT_TRUE(c.spawn(*gm, point + Vector3{1, 0, 0}));  // a second burst on top
  }
}

TEST_F(GraphicsManagerTest, InitializeSetsTheGlobalBlurRadiiAndFindsEveryBloom) {
  // The fixture already ran Initialize in a scene without blooms, so whatever is found later comes
  // from the second run.
  EXPECT_TRUE(gm->customBlooms.empty());
  scene()->CreateGameObject("Main Camera")->AddComponent<CustomBloom>();
  GameObject* garage = scene()->CreateGameObject("Garage Camera");
  garage->AddComponent<CustomBloom>();
  // An inactive camera must be found as well, or its bloom would be missing once the garage is
  // opened.
  garage->SetActive(false);
  // The radii are set before Initialize, which is the call that passes them on to the shaders.
  gm->BloomBlur = 0.02f;
  gm->ShadowBlur = 0.004f;
  gm->Initialize();
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_ShadowBlur"), 0.004f);
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_BlurFull"), 0.02f);
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_BlurHalf"), 0.01f);
  // The diagonal is the full radius times the square root of one half, 0.02 x 0.70711 = 0.0141421,
  // and its half is 0.00707107.
  EXPECT_NEAR(Shader::GetGlobalFloat("_BlurDiagonal"), 0.0141421f, 1e-6f);
  EXPECT_NEAR(Shader::GetGlobalFloat("_BlurDiagonalHalf"), 0.00707107f, 1e-6f);
  EXPECT_EQ(gm->customBlooms.size(), 2u);
  EXPECT_EQ(gm->PooledCount(Group::Fire), 10);  // a second initialisation makes no second pool
}

TEST_F(GraphicsManagerTest, BigScreenRegionIsSixteenByNineAtMostTheScreen) {
  struct Case {
    int w, h;
    float center;
    bool portrait;
    GraphicsManager::ScreenRegion want;
  };
  // The shape follows from 0.5625, nine sixteenths: 1080 / 0.5625 = 1920 wide in landscape, and
  // 1080 x 0.5625 = 607.5, cut to 607, high in portrait. The top clamp is 2400 - 607 = 1793. In
  // the last row the width is 608, the height 608 x 0.5625 = 342, and the margins are (2400 - 608)
  // / 2 = 896 and (1080 - 342) / 2 = 369.
  const Case cases[] = {
      {2400, 1080, 0.0f, false, {1920, 1080, 0, 0}},   // landscape phone: the height limits
      {1080, 2400, 0.0f, false, {1080, 607, 0, 0}},    // portrait: the width limits, the band at the bottom
      {1080, 2400, 0.5f, false, {1080, 607, 0, 896}},   // centred: 303.5 + 1200 - 607, halves to even
      {1080, 2400, 1.0f, false, {1080, 607, 0, 1793}},  // clamped to the top
      {1920, 1080, 0.5f, false, {1920, 1080, 0, 0}},
      {2400, 1080, 0.5f, true, {608, 342, 896, 369}},  // portrait blur: a portrait band in the middle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " @" << c.center);
    auto r = GraphicsManager::BigScreenRegion(c.w, c.h, c.center, c.portrait, 0.5625f);
    EXPECT_EQ(r.width, c.want.width);
    EXPECT_EQ(r.height, c.want.height);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
  }
}

TEST_F(GraphicsManagerTest, CopyToJumbotronCopiesTheBandAndKeepsItsTextureWhileTheSizeHolds) {
  // Writes just the pixels where x is a multiple of 13 and y a multiple of 7, to save time. Any
  // pixel compared below must lie on that grid, as 1300, 700 and 130, 966 do. Blue holds y / 256,
  // because green alone repeats every 256 rows.
  auto pattern = [](int w, int h) {
    auto t = std::make_shared<Texture2D>(w, h);
    for (int y = 0; y < h; y += 7)
      for (int x = 0; x < w; x += 13)
        t->SetPixel32(x, y, {static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y % 256), static_cast<uint8_t>(y / 256), 255});
    return t;
  };
  Screen::SetSize(1080, 2400);
  Screen::SetSize(2400, 1080);  // the phone turned to landscape
  auto landscape = pattern(2400, 1080);
  gm->jumbotron = std::make_shared<Material>(ShaderIDs::JumbotronShader);
  gm->CopyToJumbotron(*landscape, 0.5f);
  ASSERT_NE(gm->jumbotronTexture, nullptr);
  EXPECT_EQ(gm->jumbotronTexture->width(), 1920);
  EXPECT_EQ(gm->jumbotronTexture->height(), 1080);
  EXPECT_EQ(gm->jumbotronTexture->depth(), 24);
  EXPECT_EQ(gm->jumbotron->mainTexture(), gm->jumbotronTexture);
  // The landscape region starts at (0, 0), so source and copy share their coordinates.
  EXPECT_EQ(gm->jumbotronTexture->GetPixel32(1300, 700), landscape->GetPixel32(1300, 700));

  // The centre moves to 0.2 next, but the region already fills the full height, so its size stays
  // 1920 x 1080.
  RenderTexture* first = gm->jumbotronTexture.get();
  gm->CopyToJumbotron(*landscape, 0.2f);
  EXPECT_EQ(gm->jumbotronTexture.get(), first);  // same size: the texture is kept

  // Portrait: a band of 1080 x 607 whose bottom row is 896 rows up.
  Screen::SetSize(1080, 2400);
  auto portrait = pattern(1080, 2400);
  gm->CopyToJumbotron(*portrait, 0.5f);
  EXPECT_EQ(gm->jumbotronTexture->width(), 1080);
  EXPECT_EQ(gm->jumbotronTexture->height(), 607);
  // Row 70 of the copy is row 70 + 896 = 966 of the screen.
  EXPECT_EQ(gm->jumbotronTexture->GetPixel32(130, 70), portrait->GetPixel32(130, 966));
  // Guards the check above: if the two source rows looked alike, a copy that ignored the offset
  // would pass too.
  EXPECT_NE(portrait->GetPixel32(130, 966), portrait->GetPixel32(130, 70));
  // The size change made a new texture, and the material must be given it or it would go on
  // showing the old one.
  EXPECT_EQ(gm->jumbotron->mainTexture(), gm->jumbotronTexture);
}

TEST_F(GraphicsManagerTest, SteadyRequestsAndFollowingAllocateNothing) {
  RunState::SetMode(Mode::Ovalon);
  std::vector<Transform*> cars;
  for (int i = 0; i < 10; ++i) cars.push_back(MakeCar("car", {static_cast<float>(i) * 4.0f, 0, 0}));
  // All handles start null, so the first step takes an effect for each car and later steps keep
  // it.
  std::vector<ParticleSystem*> smoke(cars.size()), oil(cars.size());
  auto step = [&](int frame) {
    for (size_t i = 0; i < cars.size(); ++i) {
      cars[i]->SetPosition(cars[i]->position() + Vector3{0, 0, 0.3f});
      smoke[i] = gm->RequestTireSmoke(smoke[i], cars[i], {0.8f, 0, -1.2f}, false);
      // Each car gives its oil back every 20 frames and asks again on the next, at staggered
      // times: car 3 does so at frames 17, 37 and so on. That way lending and returning are
      // measured along with keeping.
      if ((frame + static_cast<int>(i)) % 20 == 0)
        oil[i] = gm->PoolOilParticle(oil[i]);
      else
        oil[i] = gm->RequestOil(oil[i], cars[i], {-0.8f, 0, -1.2f}, true);
    }
    Frames(1);
  };
  for (int f = 0; f < 120; ++f) step(f);  // particle storage reaches its size
  // Counting starts after two seconds of warm-up, so growth of storage on first use does not
  // count.
  AllocationCounter::Scope scope;
  for (int f = 120; f < 240; ++f) step(f);
  EXPECT_EQ(scope.count(), 0);
}

}  // namespace
}  // namespace ovalon::test
