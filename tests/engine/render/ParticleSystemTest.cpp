/*
 * Steps a ParticleSystem through emission, ageing, bursts, movement, shapes and pausing, and
 * compares counts, flags and positions with numbers worked out by hand. Tests usually take a quiet
 * system from MakeSystem, set the fields under study and then advance the engine with Frames, in
 * steps of kDt, 1/60 s, so 60 frames make one second. The base fixture resets the engine around
 * each test; a loop that resets it again must build a new system afterwards.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include "RenderTestSupport.h"

namespace ovalon::test {
namespace {

class ParticleSystemTest : public RenderSceneTest {
 protected:
  // A system that only emits when told to.
  ParticleSystem* MakeSystem(Vector3 position = Vector3::zero()) {
    GameObject* go = Make("effect");
    go->transform()->SetPosition(position);
    // The component is added while the object is inactive, so playOnAwake is already false when
    // SetActive(true) enables it. On an active object the system could start before the flag is
    // cleared.
    go->SetActive(false);
    ParticleSystem* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    go->SetActive(true);
    ps->rateOverTime = 0.0f;
    ps->startLifetime = 1.0f;
    ps->startSpeed = 0.0f;
    return ps;
  }
  static void Frames(int n) { Engine::RunFrames(n, kDt); }
};

TEST_F(ParticleSystemTest, EmitFillsThePoolUpToItsSize) {
  ParticleSystem* ps = MakeSystem();
  ps->SetMaxParticles(30);
  ps->startColor = Color::red();
  ps->Emit(12);
  EXPECT_EQ(ps->particleCount(), 12);
  EXPECT_EQ(ps->particles()[0].startColor, Color::red());
  ps->Emit(25);
  EXPECT_EQ(ps->particleCount(), 30);
  EXPECT_FALSE(ps->isPlaying());  // emitting by hand does not start the system
}

TEST_F(ParticleSystemTest, ParticlesLiveTheirLifetimeThroughTheEngineClock) {
  ParticleSystem* ps = MakeSystem();
  ps->startLifetime = 0.5f;
  ps->Emit(5);
  Frames(29);  // 0.483 s
  EXPECT_EQ(ps->particleCount(), 5);
  // Thirty frames land on 0.5 s, where rounding decides, so the check skips to frame 31, 0.517 s.
  Frames(2);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, RateOverTimeEmitsWhilePlaying) {
  ParticleSystem* ps = MakeSystem();
  ps->rateOverTime = 30.0f;
  ps->startLifetime = 10.0f;
  ps->Play();
  Frames(60);
  EXPECT_NEAR(ps->particleCount(), 30, 1);
  EXPECT_TRUE(ps->isEmitting());
}

TEST_F(ParticleSystemTest, StopEitherLetsParticlesLiveOnOrClearsThem) {
  struct Case {
    ParticleSystemStopBehavior behavior;
    bool particlesRemain;
  } cases[] = {{ParticleSystemStopBehavior::StopEmitting, true}, {ParticleSystemStopBehavior::StopEmittingAndClear, false}};
  for (const Case& c : cases) {
    Engine::Reset();
    ParticleSystem* ps = MakeSystem();
    ps->rateOverTime = 60.0f;
    // Forty frames take 0.67 s, far less than this lifetime, so a drop in the count can only come
    // from Stop.
    ps->startLifetime = 5.0f;
    ps->Play();
    Frames(30);
    int before = ps->particleCount();
    ASSERT_GT(before, 0);
    ps->Stop(c.behavior);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    Frames(10);
    EXPECT_EQ(ps->particleCount(), c.particlesRemain ? before : 0);
  }
}

TEST_F(ParticleSystemTest, FramesNobodyWatchesLeaveTheParticlesWhereTheyAre) {
  struct Watched {
    ~Watched() { Engine::SetWatched(true); }
  } restore;
  ParticleSystem* ps = MakeSystem();
  ps->rateOverTime = 30.0f;
  ps->startLifetime = 0.5f;
  ps->Emit(5);
  ps->Play();
  Engine::SetWatched(false);
  Frames(60);  // a second: the five would be gone and thirty more made
  EXPECT_EQ(ps->particleCount(), 5);
  EXPECT_FLOAT_EQ(ps->time(), 0.0f);
  Engine::SetWatched(true);
  // The first five kept their whole 0.5 s while unwatched and now age and die within this second,
  // leaving 30 x 0.5 = 15 younger ones.
  Frames(60);
  EXPECT_NEAR(ps->particleCount(), 15, 1);  // the last half second's emission
  EXPECT_GT(ps->time(), 0.9f);
}

TEST_F(ParticleSystemTest, AOneShotSystemPlaysUntilItsLastParticleIsGone) {
  ParticleSystem* ps = MakeSystem();
  ps->loop = false;
  ps->duration = 0.25f;
  ps->startLifetime = 0.5f;
  ps->bursts.push_back({0.0f, 8, 8});
  ps->Play();
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 8);
  Frames(20);  // 0.35 s: past the duration, particles still alive
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());
  // Frame 36 is 0.6 s, past the 0.5 s lifetime of particles born on the first frame; with the pool
  // empty, isPlaying turns false too.
  Frames(15);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);  // the burst did not fire again
}

TEST_F(ParticleSystemTest, LoopingBurstsFireOncePerCycle) {
  ParticleSystem* ps = MakeSystem();
  ps->duration = 0.5f;
  ps->startLifetime = 10.0f;
  ps->bursts.push_back({0.0f, 3, 3});
  ps->bursts.push_back({0.25f, 2, 2});
  ps->Play();
  Frames(60);  // two cycles, the third just beginning at 1.0 s
  EXPECT_EQ(ps->particleCount(), 3 + 2 + 3 + 2 + 3);
}

TEST_F(ParticleSystemTest, GravityPullsParticlesDown) {
  ParticleSystem* ps = MakeSystem({0, 10, 0});
  ps->shape.enabled = false;
  ps->gravityModifier = 1.0f;
  ps->startLifetime = 5.0f;
  ps->Emit(1);
  Frames(60);
  // Stepped once per frame (semi-implicit): close to 0.5 g t^2 over the second.
  float fallen = 10.0f - ps->WorldPosition(ps->particles()[0]).y;
  // Adding speed before moving overshoots slightly: 9.81 x (60 x 61 / 2) / 3600 = 4.99 against the
  // exact 4.905, well within 0.15.
  EXPECT_NEAR(fallen, 0.5f * 9.81f, 0.15f);
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheSystemWorldParticlesStayBehind) {
  struct Case {
    ParticleSystemSimulationSpace space;
    float expectedX;
  } cases[] = {{ParticleSystemSimulationSpace::Local, 5.0f}, {ParticleSystemSimulationSpace::World, 0.0f}};
  for (const Case& c : cases) {
    Engine::Reset();
    ParticleSystem* ps = MakeSystem();
    ps->shape.enabled = false;
    ps->simulationSpace = c.space;
    ps->Emit(1);
    // No frame runs after the move, so WorldPosition itself must apply the system's current
    // transform to a local particle and leave a world one at 0.
    ps->transform()->SetPosition({5, 0, 0});
    EXPECT_NEAR(ps->WorldPosition(ps->particles()[0]).x, c.expectedX, 1e-5f);
  }
}

TEST_F(ParticleSystemTest, RateOverDistanceEmitsAsTheSystemMoves) {
  ParticleSystem* ps = MakeSystem();
  ps->rateOverDistance = 2.0f;
  ps->startLifetime = 100.0f;
  ps->Play();
  for (int i = 0; i < 10; ++i) {
    // Each frame covers 0.5 units, worth one particle at two per unit; multiples of 0.5 are exact
    // in floats, so the count can be compared exactly.
    ps->transform()->SetPosition({0.5f * (i + 1), 0, 0});
    Frames(1);
  }
  EXPECT_EQ(ps->particleCount(), 9);  // 4.5 units moved after the first frame set the start point
}

TEST_F(ParticleSystemTest, ShapesPlaceParticlesInsideThemAndTheSameSeedRepeats) {
  for (ParticleSystemShapeType type : {ParticleSystemShapeType::Cone, ParticleSystemShapeType::Sphere, ParticleSystemShapeType::Box}) {
    ParticleSystem* a = MakeSystem();
    ParticleSystem* b = MakeSystem();
    for (ParticleSystem* ps : {a, b}) {
      ps->shape.type = type;
      ps->shape.radius = 2.0f;
      ps->shape.boxSize = {1, 2, 3};
      ps->startSpeed = 3.0f;
      // Seeding must come before Emit, so both systems draw the same random sequence and their
      // particles match index by index.
      ps->SetRandomSeed(42);
      ps->Emit(50);
    }
    for (int i = 0; i < 50; ++i) {
      const Particle& p = a->particles()[i];
      EXPECT_EQ(p.position, b->particles()[i].position);
      EXPECT_NEAR(p.velocity.magnitude(), 3.0f, 1e-4f);
      switch (type) {
        case ParticleSystemShapeType::Cone:
          // Cone particles start on a flat disc at z = 0. The test never sets the cone's angle, so
          // the 25 degree limit rests on its default.
          EXPECT_NEAR(p.position.z, 0.0f, 1e-6f);
          EXPECT_LE(Vector2(p.position.x, p.position.y).magnitude(), 2.0f + 1e-4f);
          EXPECT_LE(Vector3::Angle(p.velocity, Vector3::forward()), 25.0f + 1e-2f);
          break;
        case ParticleSystemShapeType::Sphere: EXPECT_LE(p.position.magnitude(), 2.0f + 1e-4f); break;
        case ParticleSystemShapeType::Box:
          // The box is centred on the origin, so each limit is half of boxSize: 0.5, 1 and 1.5.
          EXPECT_LE(std::fabs(p.position.x), 0.5f);
          EXPECT_LE(std::fabs(p.position.y), 1.0f);
          EXPECT_LE(std::fabs(p.position.z), 1.5f);
          break;
      }
    }
  }
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsWhenEnabledAndPauseHoldsEverything) {
  GameObject* go = Make("smoke");
  go->SetActive(false);
  ParticleSystem* ps = go->AddComponent<ParticleSystem>();
  ps->rateOverTime = 60.0f;
  EXPECT_FALSE(ps->isPlaying());
  go->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  Frames(10);
  int count = ps->particleCount();
  float age = ps->particles()[0].age();
  ps->Pause();
  Frames(10);
  EXPECT_EQ(ps->particleCount(), count);
  EXPECT_EQ(ps->particles()[0].age(), age);
  ps->Play();
  Frames(10);
  // Play resumes rather than restarts: an emptied system would only reach about the same count
  // again in ten frames.
  EXPECT_GT(ps->particleCount(), count);
}

}  // namespace
}  // namespace ovalon::test
