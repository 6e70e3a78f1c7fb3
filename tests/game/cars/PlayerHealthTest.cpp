// The player's health: contact damage from real collisions (head-on walls, light and heavy cars, landings),
// the continuous wreck rules (falling off, low speed, the wrong way), and what a wreck ends.
#include <string>
#include <vector>

#include "CarTestScene.h"
#include "engine/physics/Collision.h"
#include "engine/render/Camera.h"
#include "game/cars/PlayerHealth.h"
#include "game/data/GameData.h"
#include "game/progression/PowerupUpgrades.h"
#include "game/sim/RunEventLines.h"
#include "support/RunEventListening.h"
#include "support/TestDataFolder.h"

namespace ovalon::test {
namespace {

using State = GameplayManager::GameState;

// Collects the cause of each reported wreck, in order. An empty list therefore means that no wreck
// was reported, which the tests use to tell a wreck in the menu from one that ends a run.
class WreckLog : public RunEventSink {
 public:
  std::vector<std::string> causes;
  void OnRunEvent(const RunEvent& e) override {
    // Other kinds of run events reach the same sink and are passed over.
    if (e.type != "wreck") return;
    for (const RunEventField& f : e.fields)
      if (f.key == "cause") causes.emplace_back(f.s);
  }
};

// Remembers the largest contact count of the collisions its object sees.
class ContactCount : public Behaviour {
 public:
  int most = 0;
  // Keeps the maximum over the whole test, so a test can prove that a touch took place, or that a
  // hit had several contact points.
  void OnCollisionEnter(const Collision& c) override { most = std::max(most, c.contactCount()); }
};

// The car floats at the origin without gravity, so a collision happens only where a test sets one
// up. Most tests then either drive it into an obstacle or call FixedUpdate by hand to check one
// rule in isolation.
class PlayerHealthTest : public CarTestScene {
 protected:
  void SetUp() override {
    CarTestScene::SetUp();
    // Done before the health pool is set up, and again on the way out, so that progress saved by
    // one test does not change the health of another.
    GameData::ResetForTesting();
    Physics::SetGravity(Vector3::zero());
    ListenToRunEvents(&log);
    car = Car("player", {0, 0, 0});
    // The tag is set before the health component is added and initialized.
    car->gameObject()->tag = "Player";
    contacts = car->gameObject()->AddComponent<ContactCount>();
    health = car->gameObject()->AddComponent<PlayerHealth>();
    health->SetInstance();
    health->Initialize();
    flow = scene()->CreateGameObject("flow")->AddComponent<GameplayManager>();
    flow->SetInstance();
  }
  void TearDown() override {
    // The sink is a member of this fixture, so it is unhooked before the fixture goes away.
    ListenToRunEvents(nullptr);
    CarTestScene::TearDown();
    GameData::ResetForTesting();
  }
  // A static wall across the car's path, its near face `gap` metres ahead of the car's nose.
  GameObject* Wall(float gap) {
    GameObject* wall = scene()->CreateGameObject("wall");
    wall->AddComponent<BoxCollider>()->SetSize({10, 10, 1});
    // The car's nose is 2 m ahead of its origin and the wall is 1 m thick, so half of that is
    // added to reach its centre. A gap of 0.5 puts the centre at z = 3 and the near face at 2.5.
    wall->transform()->SetPosition({0, 0.5f, 2 + gap + 0.5f});
    return wall;
  }
  // Drives the car forward at `speed` into whatever is ahead until it has hit something.
  void RunInto(float speed, int frames = 40) {
    // The speed is given once, not held. The default of 40 frames is 0.8 s, while at 10 m/s a gap
    // of 0.5 m closes in 0.05 s, so the hit and its aftermath both fit in.
    SetLocalVelocity(car, {0, 0, speed});
    Steps(frames);
  }

  TestDataFolder folder;
  WreckLog log;
  CarPhysics* car = nullptr;
  ContactCount* contacts = nullptr;
  PlayerHealth* health = nullptr;
  GameplayManager* flow = nullptr;
};

TEST_F(PlayerHealthTest, ARunStartsWithTheUpgradedHealthPool) {
  EXPECT_FLOAT_EQ(health->maxHealth, PowerupUpgrades::totalHealth());
  EXPECT_FLOAT_EQ(health->Health, health->maxHealth);
  // The mass that SetMetal multiplies and later restores.
  EXPECT_FLOAT_EQ(health->defaultMass, 1000.0f);
}

TEST_F(PlayerHealthTest, AHeadOnWallHitAtTenMetresASecondCostsTheStrongestContactLessArmourOnce) {
  Wall(0.5f);
  const float before = health->Health;
  RunInto(10);
  // With one contact point the next check would prove little. With two or more, damage taken per
  // point would come to at least 0.08 instead of 0.04.
  ASSERT_GE(contacts->most, 2) << "a face-on hit touches at several points";
  // |10| x 0.007 - 0.03, taken once for the whole collision.
  EXPECT_NEAR(before - health->Health, 0.04f, 0.002f);
}

// Each row repeats the wall hit that costs a normal car 0.04, so an unchanged health value is due
// to the flag and not to a soft impact.
TEST_F(PlayerHealthTest, InvincibleAndMetalCarsTakeNoContactDamage) {
  struct Case {
    bool invincible, metal;
  } cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "invincible " << c.invincible << " metal " << c.metal);
    car->transform()->SetPositionAndRotation({0, 0, 0}, Quaternion::identity());
    GameObject* wall = Wall(0.5f);
    health->invincible = c.invincible;
    health->SetMetal(c.metal);
    const float before = health->Health;
    RunInto(10);
    EXPECT_EQ(health->Health, before);
    // Removed at once, so that the next row meets one new wall and not two in the same place.
    DestroyImmediate(wall);
    health->invincible = false;
    health->SetMetal(false);
  }
}

// Scraping along a wall wears the health away at the tuned rate, while the car touches it: only a wall (by its
// layer) does, and not a metal car.
TEST_F(PlayerHealthTest, ScrapingAlongAWallCostsHealthForEverySecondOfContact) {
  constexpr int kWallLayer = 12;
  struct Case {
    const char* what;
    int layer;
    bool metal;
    float loss;  // over one second pressed against it
  } cases[] = {{"a wall", kWallLayer, false, 0.1f}, {"something else", 0, false, 0}, {"a wall, metal", kWallLayer, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    car->transform()->SetPositionAndRotation({0, 0, 0}, Quaternion::identity());
    GameObject* wall = Wall(0.2f);
    wall->layer = c.layer;
    // The layers are a bit mask, so layer 12 is the bit 1 << 12. The object on layer 0 is outside
    // it and costs nothing, although the contact is the same.
    health->wallLayers = 1 << kWallLayer;
    health->wallScrapePerSecond = 0.1f;
    health->SetMetal(c.metal);
    health->RestoreHealth();
    // Gently against it (too slow for contact damage), then held there for a second.
    RunInto(1, 25);
    ASSERT_GE(contacts->most, 1);
    // Read only once the car is against the wall: at 1 m/s the 0.2 m gap closes in 0.2 s of the
    // 0.5 s approach, and the scraping before this point must not count.
    const float before = health->Health;
    for (int i = 0; i < 50; ++i) {
      // The wall stops the car, so the push is renewed in each of the 50 steps to keep contact for
      // a full second. At this speed an impact is worth 1 x 0.007, less than the 0.03 of armour,
      // so only scraping can cost health.
      SetLocalVelocity(car, {0, 0, 1});
      Steps(1);
    }
    EXPECT_NEAR(before - health->Health, c.loss, 0.01f);
    // Away from it, the health stays.
    SetLocalVelocity(car, {0, 0, -3});
    // At 3 m/s these 0.2 s take the car about 0.6 m back, which ends the contact before the
    // reference value is read.
    Steps(10);
    const float after = health->Health;
    Steps(25);
    EXPECT_EQ(health->Health, after);
    DestroyImmediate(wall);
    health->SetMetal(false);
  }
}

// The impact is scaled by the other car's share of the combined mass. Against 1000 the share is
// 0.5 and the loss 0.005; against 3000 it is 0.75 and the loss 0.0225. A wall counts in full.
TEST_F(PlayerHealthTest, OtherCarsHurtByTheirShareOfTheMassAndLightOnesNotAtAll) {
  struct Case {
    float otherMass;
    float damage;
  } cases[] = {
      {5.0f, 0.0f},                               // below 10: no damage
      {1000.0f, 0.5f * 10 * 0.007f - 0.03f},      // half the total mass
      {3000.0f, 0.75f * 10 * 0.007f - 0.03f},     // three quarters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "other mass " << c.otherMass);
    health->RestoreHealth();
    car->transform()->SetPositionAndRotation({0, 0, 0}, Quaternion::identity());
    // The previous crash may have left the car spinning, and a turned car would not hit the next
    // one squarely.
    car->attachedRigidbody->SetAngularVelocity(Vector3::zero());
    GameObject* other = scene()->CreateGameObject("racer");
    other->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
    other->AddComponent<Rigidbody>()->SetMass(c.otherMass);
    // The other car is 4 m long, so its rear is at z = 4.5, 2.5 m ahead of the nose. At 10 m/s the
    // hit comes after 0.25 s of the 0.6 s that are run.
    other->transform()->SetPosition({0, 0.5f, 4.5f + 2});
    const float before = health->Health;
    RunInto(10, 30);
    EXPECT_NEAR(before - health->Health, c.damage, 0.002f);
    DestroyImmediate(other);
  }
}

TEST_F(PlayerHealthTest, LandingOnTheGroundDoesNoDamage) {
  Ground(0, 50);
  car->transform()->SetPosition({0, 1, 0});
  const float before = health->Health;
  // There is no gravity here, so the fall is given as a velocity. At the same 10 m/s a wall would
  // cost 0.04; the contact count below shows that the car did land.
  car->attachedRigidbody->SetVelocity({0, -10, 0});
  Steps(20);
  EXPECT_GE(contacts->most, 1);
  EXPECT_EQ(health->Health, before);
}

// The car is wrecked in both states, but only during play does the wreck end the run, reach the
// event log and call the listeners.
TEST_F(PlayerHealthTest, RunningOutOfHealthWrecksAndEndsOnlyARunThatIsPlayed) {
  for (State state : {State::MainMenu, State::Playing}) {
    SCOPED_TRACE(GameplayManager::StateName(state));
    log.causes.clear();
    RunState::SetState(state);
    health->RestoreHealth();
    // Less than the 0.04 that a wall hit at 10 m/s costs, so one hit empties the pool and the
    // result has to stop at zero.
    health->SetHealth(0.03f);
    car->transform()->SetPositionAndRotation({0, 0, 0}, Quaternion::identity());
    GameObject* wall = Wall(0.5f);
    int wrecks = 0;
    // Replaces the list instead of adding to it, so the second pass has one callback and expects
    // exactly one call.
    health->onWreck.assign(1, [&] { ++wrecks; });
    RunInto(10);
    EXPECT_EQ(health->Health, 0.0f);
    EXPECT_TRUE(car->isWrecked);
    EXPECT_EQ(health->lastWreckCause, WreckCause::Health);
    if (state == State::Playing) {
      EXPECT_EQ(RunState::state(), State::Ended);
      EXPECT_EQ(log.causes, std::vector<std::string>{"health"});
      EXPECT_EQ(wrecks, 1);
    } else {
      EXPECT_EQ(RunState::state(), State::MainMenu);
      EXPECT_TRUE(log.causes.empty());
      EXPECT_EQ(wrecks, 0);
    }
    DestroyImmediate(wall);
  }
}

TEST_F(PlayerHealthTest, FallingOffTheWorldParksTheCarInAPitStallWrecked) {
  TrackManager* track = Track();
  for (State state : {State::MainMenu, State::Playing}) {
    SCOPED_TRACE(GameplayManager::StateName(state));
    log.causes.clear();
    // Set again on each pass, because a wreck during play leaves the state at Ended.
    RunState::SetState(state);
    health->RestoreHealth();
    health->invincible = true;  // also while invincible
    // Just past the limit. The check at the end uses -5 exactly and expects nothing, so the
    // comparison is strict.
    car->transform()->SetPosition({3, -5.01f, 3});
    health->FixedUpdate();
    EXPECT_EQ(car->transform()->position(), track->pitStalls[0]->position());
    EXPECT_TRUE(car->isWrecked);
    EXPECT_EQ(RunState::state(), state == State::Playing ? State::Ended : State::MainMenu);
    EXPECT_EQ(log.causes, state == State::Playing ? std::vector<std::string>{"fell"} : std::vector<std::string>{});
  }
  // At -5 itself nothing happens.
  health->RestoreHealth();
  car->transform()->SetPosition({3, -5.0f, 3});
  health->FixedUpdate();
  EXPECT_FALSE(car->isWrecked);
}

// With a target of 20 the limit lies between 9.9 and 11. The second row drives at 8 forward and 8
// sideways, about 11.3 in total, and survives, so the whole speed counts and not only its forward
// part.
TEST_F(PlayerHealthTest, TooSlowForTheTargetSpeedWrecksUnlessInvincible) {
  RunState::SetState(State::Playing);
  car->speed = 20;
  struct Case {
    Vector3 v;
    bool invincible, wrecked;
  } cases[] = {{{0, 0, 11}, false, false}, {{8, 0, 8}, false, false}, {{0, 0, 9.9f}, false, true},
               {{0, 0, 2}, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.z << " invincible " << c.invincible);
    RunState::SetState(State::Playing);
    health->RestoreHealth();
    health->invincible = c.invincible;
    SetLocalVelocity(car, c.v);
    health->FixedUpdate();
    EXPECT_EQ(car->isWrecked, c.wrecked);
    if (c.wrecked) {
      EXPECT_EQ(health->lastWreckCause, WreckCause::Slow);
    }
  }
}

TEST_F(PlayerHealthTest, ACarItsPhysicsGaveUpOnIsReportedWithThatCause) {
  RunState::SetState(State::Playing);
  car->speed = 20;
  car->WreckIfAirborne = 0.1f;
  // Ten updates of 0.02 s are 0.2 s in the air, twice the time allowed here.
  for (int i = 0; i < 10; ++i) car->DoUpdate(0, false);  // no ground anywhere
  ASSERT_EQ(car->wreckCause, WreckCause::Airborne);
  // A speed of 1 also breaks the rule against driving too slowly. Only the earlier cause may be
  // reported, so the wreck already recorded by the car's physics takes precedence.
  SetLocalVelocity(car, {0, 0, 1});
  health->FixedUpdate();
  EXPECT_EQ(log.causes, std::vector<std::string>{"airborne"});
}

TEST_F(PlayerHealthTest, FacingAgainstTheCameraForMoreThanTenSecondsWrecks) {
  GameObject* cameraObject = scene()->CreateGameObject("camera");
  cameraObject->tag = "MainCamera";
  cameraObject->AddComponent<Camera>();
  cameraObject->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
  // Guards the setup: the rule compares the car with the main camera, which is found through the
  // tag.
  ASSERT_EQ(Camera::main(), cameraObject->GetComponent<Camera>());
  RunState::SetState(State::Playing);
  // The car faces +z and the camera -z. After 500 steps the timer stands at the limit and the car
  // survives; step 501 takes it over.
  for (int i = 0; i < 500; ++i) health->FixedUpdate();  // 10.0 s
  EXPECT_FALSE(car->isWrecked);
  health->FixedUpdate();
  EXPECT_TRUE(car->isWrecked);
  EXPECT_EQ(log.causes, std::vector<std::string>{"wrong_way"});

  // Turning round in time resets the timer.
  health->RestoreHealth();
  RunState::SetState(State::Playing);
  // Eight seconds the wrong way, one step facing with the camera, then eight more. That is 16 s in
  // all, but neither stretch reaches ten, so the car survives only if the timer was reset.
  for (int i = 0; i < 400; ++i) health->FixedUpdate();
  car->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
  health->FixedUpdate();
  EXPECT_EQ(health->backwardsTimer, 0.0);
  car->transform()->SetRotation(Quaternion::identity());
  for (int i = 0; i < 400; ++i) health->FixedUpdate();
  EXPECT_FALSE(car->isWrecked);
}

TEST_F(PlayerHealthTest, HealingStopsAtTheCeilingAndNeverRevivesAWreck) {
  health->SetHealth(0.5f * health->maxHealth);
  health->Heal(10 * health->maxHealth);
  EXPECT_FLOAT_EQ(health->Health, health->maxHealth);
  health->SetHealth(-3);
  EXPECT_EQ(health->Health, 0.0f);
  // Heal must not bring back a wrecked car, or a late pickup could undo the end of a run.
  // RestoreHealth is the way back: it clears the wreck and fills the pool.
  health->Wreck();
  health->Heal(1);
  EXPECT_EQ(health->Health, 0.0f);
  health->RestoreHealth();
  EXPECT_FALSE(car->isWrecked);
  EXPECT_FLOAT_EQ(health->Health, health->maxHealth);
}

TEST_F(PlayerHealthTest, MetalMakesTheCarAHundredTimesHeavier) {
  health->SetMetal(true);
  EXPECT_FLOAT_EQ(car->attachedRigidbody->mass(), 100000.0f);
  // The normal mass is restored exactly, so switching metal on and off does not build up a change.
  health->SetMetal(false);
  EXPECT_FLOAT_EQ(car->attachedRigidbody->mass(), 1000.0f);
}

TEST_F(PlayerHealthTest, TheHealthBarGoesFromGreenToRedAndTheIconPulsesWhenLow) {
  GameObject* icon = scene()->CreateGameObject("icon");
  health->HealthIcon = icon->transform();
  health->SetHealth(health->maxHealth);
  health->Update();
  EXPECT_FLOAT_EQ(health->healthBarFill, 1.0f);
  EXPECT_NEAR(health->healthBarColor.g, 0.8f, 1e-5f);
  EXPECT_NEAR(health->healthBarColor.r, 0.4f, 1e-5f);
  // At half health red has risen to 0.8 while green is still 0.8, so the bar is yellow midway. The
  // icon keeps its size here: half is not yet low.
  health->SetHealth(0.5f * health->maxHealth);
  health->Update();
  EXPECT_NEAR(health->healthBarColor.r, 0.8f, 1e-5f);
  EXPECT_NEAR(health->healthBarColor.g, 0.8f, 1e-5f);
  EXPECT_NEAR(health->healthBarColor.b, 0.4f, 1e-5f);
  EXPECT_EQ(icon->transform()->localScale(), Vector3::one());

  // The scale dips to 0.8 at 0.1 s and again at 0.3 s, moving linearly, so 0.05 s gives 0.9. It
  // then rests at 1 before the pattern repeats, as the later rows show.
  const struct {
    double t;
    float scale;
  } pulse[] = {{0.0, 1.0f}, {0.05, 0.9f}, {0.1, 0.8f}, {0.15, 0.9f}, {0.25, 0.9f},
               {0.3, 0.8f}, {0.5, 1.0f}, {0.85, 0.9f}, {1.7, 0.8f}, {2.1, 1.0f}};
  for (const auto& p : pulse) EXPECT_NEAR(PlayerHealth::PulseScale(p.t), p.scale, 1e-4f) << p.t;
}

}  // namespace
}  // namespace ovalon::test
