// Car physics: one-sided steering, what each ground state drives, the wreck rules, oil and skids, and a
// steady drive that allocates nothing.
#include <cmath>

#include "CarTestScene.h"
#include "engine/render/ParticleSystem.h"
#include "game/cars/FixedController.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

using Mode = GameplayManager::GameMode;

// Oil wherever x < edge.
class OilLeftOf : public OilQuery {
 public:
  // World x where the oil ends. At 100 a car at the origin is wholly inside it, at -100 wholly
  // outside.
  float edge = 0;
  bool InOilSpill(Vector3 p) const override { return p.x < edge; }
};

// Most cases call DoUpdate directly and run no engine frames, so a car's position stays put while
// its velocities change. That lets one step's effect be compared with a hand-worked number, and
// lets a car hang in the air for as long as a case needs.
class CarPhysicsTest : public CarTestScene {
 protected:
  // A car standing on the ground at the origin (or hanging in the air), moving forward at 10 m/s.
  CarPhysics* Standing(float height = 0, Vector3 localVelocity = {0, 0, 10}) {
    CarPhysics* car = Car("car", {0, height, 0});
    // The target lies above the default 10 m/s start, so the speed drive has a gap to close
    // whenever it is allowed to act.
    car->speed = 20;
    // No frame runs between placing objects and DoUpdate, so the poses are handed to the physics
    // world here. This also covers ground that a test moved just before calling Standing; ground
    // moved later needs its own sync.
    Physics::SyncTransforms();
    SetLocalVelocity(car, localVelocity);
    car->attachedRigidbody->SetAngularVelocity(Vector3::zero());
    return car;
  }
  static constexpr float dt = 0.02f;
};

// Without reversal only steer from -1 to 0 counts, with it only 0 to +1. So +0.7 unreversed
// becomes 0, -3 becomes -1, and +0.4 reversed passes through unchanged.
TEST_F(CarPhysicsTest, SteeringIsOneSidedAndTheBodyShowsTheClampedValue) {
  Ground();
  struct Case {
    float steer;
    bool reversed;
    float shown;    // what the body is told
    int yawSign;    // direction of the yaw rate after the step
  } cases[] = {
      {+0.7f, false, 0.0f, 0}, {-0.7f, true, 0.0f, 0}, {-1.0f, false, -1.0f, -1},
      {+1.0f, true, 1.0f, +1}, {-3.0f, false, -1.0f, -1}, {+0.4f, true, 0.4f, +1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "steer " << c.steer << " reversed " << c.reversed);
    CarPhysics* car = Standing();
    car->DoUpdate(c.steer, c.reversed);
    EXPECT_EQ(car->groundedState, GroundedState::Grounded);
    EXPECT_FLOAT_EQ(car->m_carBody->currentFrameSteer, c.shown);
    // The body's angular velocity is in world axes; in the car's frame y is the yaw, whatever tilt
    // the step has added.
    const float yaw = car->transform()->InverseTransformDirection(car->attachedRigidbody->angularVelocity()).y;
    if (c.yawSign == 0) {
      EXPECT_NEAR(yaw, 0.0f, 1e-6f);
    } else {
      EXPECT_GT(yaw * static_cast<float>(c.yawSign), 0.0f);
    }
    // Each case puts its car at the same spot, so the old one has to go at once; no frame runs
    // here to finish a deferred removal.
    DestroyImmediate(car->gameObject());
  }
}

TEST_F(CarPhysicsTest, YawRateMovesTowardsItsTargetByABoundedStep) {
  Ground();
  CarPhysics* car = Standing();
  // Target = -1 x 10 m/s x 0.03 = -0.3 rad/s; at most 0.03 x 0.05 x 20 = 0.03 rad/s per step.
  car->DoUpdate(-1, false);
  const float yaw = car->transform()->InverseTransformDirection(car->attachedRigidbody->angularVelocity()).y;
  // The tolerance separates one bounded step from a jump to the target: reaching -0.3 rad/s would
  // take ten such steps.
  EXPECT_NEAR(yaw, -0.03f, 1e-4f);
}

TEST_F(CarPhysicsTest, SpeedIsDrivenOnlyWithBothSidesDownAndNeverWhenWrecked) {
  Ground();
  struct Case {
    const char* name;
    // At 5 m neither side's probe reaches the ground.
    float height;
    bool wrecked;
    float forwardAfter;
  } cases[] = {
      // 10 m/s towards 20 m/s by at most 0.02 x 20 x 0.5 = 0.2 m/s.
      {"grounded", 0, false, 10.2f},
      {"grounded and wrecked", 0, true, 10.0f},
      {"in the air", 5, false, 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CarPhysics* car = Standing(c.height);
    // Only the flag is set, after the car is built, so the missing drive can come from nothing but
    // the wreck.
    car->isWrecked = c.wrecked;
    car->DoUpdate(0, false);
    EXPECT_NEAR(LocalVelocity(car).z, c.forwardAfter, 1e-4f);
    DestroyImmediate(car->gameObject());
  }
}

TEST_F(CarPhysicsTest, OneSideDownGripsAtTheAerialPointButDrivesNothing) {
  // Ground only left of x = 0: the left probe (x = -1) hits, the right one (x = +1) does not.
  GameObject* ground = Ground(0, 10);
  // The 20 m square now spans x = -20 to 0. Standing syncs this move before the probes are cast.
  ground->transform()->SetPosition({-10.0f, 0, 0});
  CarPhysics* oneSide = Standing(0, {5, 0, 10});
  // Full steer is given on purpose: the zero yaw checked below then shows that the drive is off,
  // not that nothing was asked of it.
  oneSide->DoUpdate(-1, false);
  ASSERT_EQ(oneSide->groundedState, GroundedState::LeftOnly);
  const Vector3 v = LocalVelocity(oneSide);
  EXPECT_NEAR(v.z, 10.0f, 1e-4f);  // no speed drive
  // Grip 0.02 x (20 + 10 x 1) = 0.6 m/s off the 5 m/s slide.
  EXPECT_NEAR(v.x, 4.4f, 1e-3f);
  // Copied out before the car is destroyed, because its roll is compared with the grounded car's
  // at the end.
  const Vector3 w1 = oneSide->transform()->InverseTransformDirection(oneSide->attachedRigidbody->angularVelocity());
  EXPECT_NEAR(w1.y, 0.0f, 1e-5f);  // no yaw drive
  DestroyImmediate(oneSide->gameObject());

  ground->transform()->SetPosition({0, 0, 0});
  CarPhysics* grounded = Standing(0, {5, 0, 10});
  grounded->DoUpdate(0, false);
  ASSERT_EQ(grounded->groundedState, GroundedState::Grounded);
  // Measured down from the centre of mass, the lever is 0.7 of its height with one side down and
  // 0.1 when grounded. With nearly equal grip (0.6 against 0.604 m/s) that is about seven times
  // the roll, so a factor of two leaves ample room.
  const Vector3 w2 = grounded->transform()->InverseTransformDirection(grounded->attachedRigidbody->angularVelocity());
  // The same grip applied lower (0.3 instead of 0.9 of the centre of mass height) rolls the car harder.
  EXPECT_GT(std::fabs(w1.z), 2.0f * std::fabs(w2.z));
}

// One grounded step can take off 0.02 x (20 + 10.2) = 0.604 m/s; the 10.2 shows that the speed
// drive acts before the grip. A 0.3 m/s slide is below that and must stop at zero, not swing to
// -0.304.
TEST_F(CarPhysicsTest, SmallSlidesAreRemovedCompletelyLargeOnesByTheGrip) {
  Ground();
  CarPhysics* small = Standing(0, {0.3f, 0, 10});
  small->DoUpdate(0, false);
  EXPECT_NEAR(LocalVelocity(small).x, 0.0f, 1e-4f);
  DestroyImmediate(small->gameObject());
  CarPhysics* large = Standing(0, {-2.0f, 0, 10});
  large->DoUpdate(0, false);
  // The grip works against the slide, so a negative one is raised: -2 + 0.604 = -1.396 m/s.
  EXPECT_NEAR(LocalVelocity(large).x, -2.0f + 0.02f * (20 + 10.2f), 1e-3f);
}

// The time in the air must exceed the limit, not just reach it: 25 steps make 0.5 s and pass, the
// 26th makes 0.52 s and wrecks. A limit of 0 wrecks on the first step, while a negative one holds
// off even after 20 s.
TEST_F(CarPhysicsTest, AirborneTooLongWrecksUnlessTheLimitIsNegative) {
  struct Case {
    float limit;
    int steps;
    bool wrecked;
  } cases[] = {{0.5f, 25, false}, {0.5f, 26, true}, {-1.0f, 1000, false}, {0.0f, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " steps " << c.steps);
    CarPhysics* car = Standing(50);
    car->WreckIfAirborne = c.limit;
    for (int i = 0; i < c.steps; ++i) car->DoUpdate(0, false);
    EXPECT_EQ(car->groundedState, GroundedState::Aerial);
    EXPECT_EQ(car->isWrecked, c.wrecked);
    if (c.wrecked) {
      EXPECT_EQ(car->wreckCause, WreckCause::Airborne);
    }
    DestroyImmediate(car->gameObject());
  }
}

// Two spells of 20 steps last 0.4 s each, both under the 0.5 s limit but 0.8 s together, so the
// car survives only if the touch between them clears the timer.
TEST_F(CarPhysicsTest, TouchingGroundAgainResetsTheAirborneTimer) {
  GameObject* ground = Ground();
  CarPhysics* car = Standing(50);
  car->WreckIfAirborne = 0.5f;
  for (int i = 0; i < 20; ++i) car->DoUpdate(0, false);
  // The ground is raised to the car instead of lowering the car, which leaves its pose and
  // velocity alone.
  ground->transform()->SetPosition({0, 50, 0});
  Physics::SyncTransforms();
  car->DoUpdate(0, false);
  // Compared exactly, because a single step on the ground must clear the whole 0.4 s, not count it
  // down.
  EXPECT_EQ(car->WreckAirborneTimer, 0.0);
  ground->transform()->SetPosition({0, 0, 0});
  Physics::SyncTransforms();
  for (int i = 0; i < 20; ++i) car->DoUpdate(0, false);
  EXPECT_FALSE(car->isWrecked);
}

// The last case goes forward at only 12 m/s but moves at about 17 m/s in all and survives, so
// sideways speed counts. Going backwards wrecks at 16 m/s, a speed that passes forwards.
TEST_F(CarPhysicsTest, LowSpeedRuleWrecksBackwardsOrSlowCarsOnly) {
  Ground();
  struct Case {
    Vector3 v;
    bool wrecked;
  } cases[] = {{{0, 0, 16}, false}, {{0, 0, 14.9f}, true}, {{0, 0, -16}, true}, {{12, 0, 12}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.z);
    CarPhysics* car = Standing(0, c.v);
    car->WreckIfSpeedLow = true;
    car->DoUpdate(0, false);
    EXPECT_EQ(car->isWrecked, c.wrecked);
    if (c.wrecked) {
      EXPECT_EQ(car->wreckCause, WreckCause::Slow);
    }
    DestroyImmediate(car->gameObject());
  }
}

TEST_F(CarPhysicsTest, OilSoaksTheTyresThenWearsOffFasterOnTheGroundThanInTheAir) {
  GameObject* ground = Ground();
  OilLeftOf oil;
  oil.edge = 100;  // everywhere
  // The query is shared by all cars and is given the address of a local object, so the oil must be
  // declared before this and outlive the last DoUpdate.
  CarPhysics::oilQuery.Set(&oil, SceneManager::GetActiveScene());
  CarPhysics* car = Standing(0, {5, 0, 10});
  car->DoUpdate(0, false);
  // One step in the oil fills the amount to 1; only the wearing off is gradual.
  EXPECT_FLOAT_EQ(car->oilAmount, 1.0f);
  // Quarter grip: 0.25 x 0.02 x (20 + 10.2) off the slide.
  EXPECT_NEAR(LocalVelocity(car).x, 5.0f - 0.25f * 0.02f * 30.2f, 1e-3f);

  oil.edge = -100;  // out of the oil: one per second on the ground
  for (int i = 0; i < 25; ++i) car->DoUpdate(0, false);
  EXPECT_NEAR(car->oilAmount, 0.5f, 1e-4f);
  // Still a quarter of the grip while any oil is left.
  SetLocalVelocity(car, {5, 0, 10});
  // The 25 steps had changed both speeds, so they were set back first. This step leaves 0.48 oil
  // and must still take off just 0.151 m/s, which shows that the grip does not scale with the
  // amount.
  car->DoUpdate(0, false);
  EXPECT_NEAR(LocalVelocity(car).x, 5.0f - 0.25f * 0.02f * 30.2f, 1e-3f);

  // In the air: one half per second.
  ground->transform()->SetPosition({0, -50, 0});
  Physics::SyncTransforms();
  const float before = car->oilAmount;
  // Ten steps at half the rate take 10 x 0.02 x 0.5 = 0.1, from 0.48 to 0.38.
  for (int i = 0; i < 10; ++i) car->DoUpdate(0, false);
  EXPECT_NEAR(car->oilAmount, before - 0.1f, 1e-4f);

  // Back on the ground the oil runs out and the full grip returns.
  ground->transform()->SetPosition({0, 0, 0});
  Physics::SyncTransforms();
  // Thirty steps could remove 0.6, more than the 0.38 left, so the amount has to stop at exactly
  // zero.
  for (int i = 0; i < 30; ++i) car->DoUpdate(0, false);
  EXPECT_EQ(car->oilAmount, 0.0f);
  for (size_t i = 0; i < car->wheelInOil.size(); ++i) EXPECT_FALSE(car->wheelInOil[i]);
  SetLocalVelocity(car, {5, 0, 10});
  car->DoUpdate(0, false);
  EXPECT_NEAR(LocalVelocity(car).x, 5.0f - 0.02f * 30.2f, 1e-3f);
}

TEST_F(CarPhysicsTest, OnlyWheelsOnTheGroundPickUpOil) {
  // The right side hangs over the edge: its wheels never count as in oil.
  GameObject* ground = Ground(0, 10);
  ground->transform()->SetPosition({-10.0f, 0, 0});
  OilLeftOf oil;
  oil.edge = 100;
  CarPhysics::oilQuery.Set(&oil, SceneManager::GetActiveScene());
  CarPhysics* car = Standing();
  car->DoUpdate(0, false);
  ASSERT_EQ(car->groundedState, GroundedState::LeftOnly);
  int right = 0;
  for (int i = 0; i < car->m_carBody->wheelCount(); ++i) {
    right += car->m_carBody->GetIsRightWheel(i);
    // The oil lies under all four wheels, so ground contact is the only thing that can tell left
    // from right.
    EXPECT_EQ(car->wheelInOil[static_cast<size_t>(i)], !car->m_carBody->GetIsRightWheel(i)) << i;
  }
  // Guards the loop above: with no right wheels, or only right ones, it would have checked just
  // one of the two outcomes.
  EXPECT_EQ(right, 2);
}

TEST_F(CarPhysicsTest, SkidAmountIsTheShareOfSlidingWheelsOnEitherTrack) {
  GameObject* ground = Ground(0, 10);
  GraphicsManager* gm = Effects();
  for (Mode mode : {Mode::Ovalon, Mode::Dustara}) {
    SCOPED_TRACE(GameplayManager::ModeName(mode));
    RunState::SetMode(mode);
    // All four wheels down and sliding at 10 m/s sideways (slide 1.25 > 1).
    ground->transform()->SetPosition({0, 0, 0});
    CarPhysics* car = Standing(0, {10, 0, 10});
    car->DoUpdate(0, false);
    EXPECT_FLOAT_EQ(car->skidAmount, 1.0f);
    // Only the left side down: two of four.
    ground->transform()->SetPosition({-10.0f, 0, 0});
    // The car already exists, so no call to Standing passes on the moved ground; without this the
    // probes would still find all four wheels down.
    Physics::SyncTransforms();
    SetLocalVelocity(car, {10, 0, 10});
    car->DoUpdate(0, false);
    EXPECT_FLOAT_EQ(car->skidAmount, 0.5f);
    int smoking = 0;
    // There is one slot per wheel, null while that wheel has no smoke.
    for (ParticleSystem* p : car->TireSmoke) smoking += p != nullptr;
    // The skid amount is the same 0.5 in both modes; only the smoke depends on the track.
    EXPECT_EQ(smoking, mode == Mode::Dustara ? 0 : 2);
    // Slow slides do not skid.
    SetLocalVelocity(car, {4, 0, 10});
    car->DoUpdate(0, false);
    EXPECT_FLOAT_EQ(car->skidAmount, 0.0f);
    EXPECT_EQ(gm->ActiveCount(GraphicsManager::Group::TireSmoke), 0);
    DestroyImmediate(car->gameObject());
  }
}

TEST_F(CarPhysicsTest, DirtFliesFromEveryWheelOnTheDirtTrackWhileTheCarMoves) {
  Ground();
  GraphicsManager* gm = Effects();
  for (Mode mode : {Mode::Ovalon, Mode::Dustara}) {
    SCOPED_TRACE(GameplayManager::ModeName(mode));
    RunState::SetMode(mode);
    CarPhysics* car = Standing(0, {0, 0, 5});
    car->DoUpdate(0, false);
    int flying = 0;
    for (ParticleSystem* p : car->DirtParticles) flying += p != nullptr;
    EXPECT_EQ(flying, mode == Mode::Dustara ? 4 : 0);
    // Hardly moving: the dirt goes back.
    car->speed = 0;
    SetLocalVelocity(car, {0, 0, 0.5f});
    car->DoUpdate(0, false);
    // Counted in the pool, not in the car's slots, so a system that was dropped without being
    // handed back would show.
    EXPECT_EQ(gm->ActiveCount(GraphicsManager::Group::Dirt), 0);
    DestroyImmediate(car->gameObject());
  }
}

TEST_F(CarPhysicsTest, WreckedCarsSmokeAndEnablingClearsTheWreck) {
  Ground();
  GraphicsManager* gm = Effects();
  CarPhysics* car = Standing();
  car->isWrecked = true;
  car->DoUpdate(0, false);
  ASSERT_NE(car->Smoke, nullptr);
  // Looks up what the pool makes this smoke follow: the body's transform, offset by the body's own
  // smoke position.
  const ParticleTarget* follow = gm->FindTarget(GraphicsManager::Group::Smoke, car->Smoke);
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->target.get(), car->m_carBody->transform());
  EXPECT_EQ(follow->targetLocalPosition, car->m_carBody->SmokePosition);
  // Switching off and on stands for reusing a car. It must clear the flag, the car's pointer and
  // the pool's count together.
  car->SetEnabled(false);
  car->SetEnabled(true);
  EXPECT_FALSE(car->isWrecked);
  EXPECT_EQ(car->Smoke, nullptr);
  EXPECT_EQ(gm->ActiveCount(GraphicsManager::Group::Smoke), 0);
}

TEST_F(CarPhysicsTest, HandlingComesFromThePlayerControllerForEveryCar) {
  Ground();
  GameObject* player = scene()->CreateGameObject("player");
  auto* controller = player->AddComponent<PlayerController>();
  controller->SetInstance();
  // The controller sits on another object and is disabled, yet it must still supply the handling
  // through its instance.
  controller->SetEnabled(false);
  RunState::SetMode(Mode::Dustara);
  CarPhysics* car = Standing(0, {5, 0, 10});
  car->DoUpdate(0, false);
  // Dirt grip: 0.02 x (5 + 10.2 x 0.25).
  EXPECT_NEAR(LocalVelocity(car).x, 5.0f - 0.02f * (5 + 10.2f * 0.25f), 1e-3f);
}

TEST_F(CarPhysicsTest, ApplyingABodySizesTheWheelArraysAndTheProbeWidth) {
  CarPhysics* car = Car("car", {});
  ASSERT_EQ(car->TireSmokePositions.size(), 4u);
  EXPECT_EQ(car->TireSmoke.size(), 4u);
  EXPECT_EQ(car->wheelInOil.size(), 4u);
  // Half the width of the 2 m box, which puts the side probes at x = -1 and +1.
  EXPECT_FLOAT_EQ(car->carWidth, 1.0f);
  // The wheels sit at 0.35 m, but smoke starts at ground level, so the height is dropped.
  for (const Vector3& p : car->TireSmokePositions) EXPECT_EQ(p.y, 0.0f);
  EXPECT_FLOAT_EQ(car->TireSmokePositions[0].x, -0.9f);
  EXPECT_FLOAT_EQ(car->TireSmokePositions[0].z, 1.4f);

  // A new body with two wheels and a narrower box.
  CarBody* body = car->ReplaceBody(
      [](GameObject& go) {
        go.name = "narrow";
        go.AddComponent<BoxCollider>()->SetSize({1.2f, 1, 3});
        auto* b = go.AddComponent<CarBody>();
        for (float z : {1.0f, -1.0f}) {
          GameObject* w = go.scene()->CreateGameObject("wheel", go.transform());
          w->transform()->SetLocalPosition({0.5f, 0.3f, z});
          b->wheels.push_back(w->transform());
        }
      },
      true);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(car->m_carBody, body);
  EXPECT_EQ(car->TireSmokePositions.size(), 2u);
  EXPECT_FLOAT_EQ(car->carWidth, 0.6f);
  // An empty template builds no body, and the caller is told so with null.
  EXPECT_EQ(car->ReplaceBody(Template{}, true), nullptr);
}

TEST_F(CarPhysicsTest, SteadyDrivingWithEffectsAllocatesNothing) {
  Ground();
  Effects();
  RunState::SetMode(Mode::Ovalon);
  std::vector<CarPhysics*> cars;
  for (int i = 0; i < 6; ++i) {
    CarPhysics* car = Car("car" + std::to_string(i), {-40.0f + 14.0f * i, 0.05f, 0});
    car->speed = 12;
    auto* driver = car->gameObject()->AddComponent<FixedController>();
    driver->steer = i % 2 ? -1.0f : 0.0f;  // circling cars slide and smoke
    if (i == 5) car->isWrecked = true;     // and one smokes as a wreck
    cars.push_back(car);
  }
  OilLeftOf oil;
  // The cars start 14 m apart from x = -40, so only the first starts in the oil.
  oil.edge = -30;
  CarPhysics::oilQuery.Set(&oil, SceneManager::GetActiveScene());
  // Four seconds of warm-up let pools and buffers grow to their working size before the count
  // starts.
  Steps(200);
  AllocationCounter::Scope scope;
  Steps(200);
  EXPECT_EQ(scope.count(), 0);
  // Makes sure a circling car was still on the ground, so the count covers real driving.
  EXPECT_EQ(cars[1]->groundedState, GroundedState::Grounded);
}

}  // namespace
}  // namespace ovalon::test
