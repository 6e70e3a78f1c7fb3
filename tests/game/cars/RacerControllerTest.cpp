// AI racers: placing on a lane, following it per mode, the takedown window, shrink, freeze and thaw, pits,
// and the interceptors.
#include <cmath>

#include "CarTestScene.h"
#include "engine/physics/Collision.h"
#include "game/cars/AttackPlayer.h"
#include "game/cars/MatchPlayerLane.h"
#include "game/cars/RacerController.h"
#include "game/core/MathExtension.h"
#include "support/ModeTuning.h"

namespace ovalon::test {
namespace {

using Mode = GameplayManager::GameMode;
using State = GameplayManager::GameState;

// Puts racers on a real track with ground and gravity. Many tests call FixedUpdate by hand, which
// runs the racer's own timers and rules without moving the physics on; those that need driving use
// Steps.
class RacerControllerTest : public CarTestScene {
 protected:
  void SetUp() override {
    CarTestScene::SetUp();
    Physics::SetGravity({0, -9.81f, 0});
    Ground(0, 150);
    track = Track();
    // The player waits at z = -145, well off the 80 by 70 lane used below, so that it touches no
    // racer unless a test arranges it.
    player = Car("player", {0, 0.02f, -150 + 5});
    player->gameObject()->tag = "Player";
    TrackManager::SetPlayerCar(player->transform(), ~0);
    // Objects were placed through their transforms, so the physics world has to be brought up to
    // date before anything queries it.
    Physics::SyncTransforms();
  }
  // The target speed goes to the car before the controller is added, because placing a racer
  // launches it at that speed.
  RacerController* Racer(float speed = 15) {
    CarPhysics* car = Car("racer", {});
    car->speed = speed;
    return car->gameObject()->AddComponent<RacerController>();
  }
  // What the racer feels when the player's car touches it.
  void HitByPlayer(RacerController* racer) {
    // Filled in by hand with just the fields that identify the player, so a hit can be delivered
    // at an exact step without driving two cars together.
    Collision c;
    c.rigidbody = player->attachedRigidbody;
    c.gameObject = player->gameObject();
    c.transform = player->transform();
    racer->OnCollisionEnter(c);
  }
  // Distance of a point from the lane ellipse, measured along the radius at its angle.
  static float LaneError(const RacerController* r) {
    const Vector3 p = r->transform()->position();
    const float theta = TrackManager::GetTheta(p, r->XRadius, r->ZRadius);
    const Vector3 onLane = TrackManager::Evaluate(theta, r->XRadius, r->ZRadius);
    // Height is left out on the car's side, since the lane is a curve on the ground plane.
    return Vector3::Distance({p.x, 0, p.z}, onLane);
  }

  TrackManager* track = nullptr;
  CarPhysics* player = nullptr;
};

// A racer looks at a point further along its lane: 6 degrees on pavement and 12 on dirt, with the
// sign turned round when it drives in reverse. From an angle of 1.0 on pavement it aims at about
// 1.105, or 0.895 reversed.
TEST_F(RacerControllerTest, APlacedRacerSitsOnTheGroundAndLooksAlongItsLanePerMode) {
  struct Case {
    Mode mode;
    bool reversed;
    float ahead;
  } cases[] = {{Mode::Ovalon, false, RacerController::standardThetaAhead},
               {Mode::Dustara, false, RacerController::dirtThetaAhead},
               {Mode::Mirrex, true, -RacerController::standardThetaAhead},
               {Mode::Dustara, true, -RacerController::dirtThetaAhead}};
  EXPECT_NEAR(RacerController::dirtThetaAhead, 12.0f * Mathf::Deg2Rad, 1e-6f);
  EXPECT_NEAR(RacerController::standardThetaAhead, 6.0f * Mathf::Deg2Rad, 1e-6f);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << GameplayManager::ModeName(c.mode) << " reversed " << c.reversed);
    RunState::SetMode(c.mode);
    RacerController* racer = Racer(15);
    racer->reversed = c.reversed;
    const float theta = 1.0f;
    racer->SetTheta(theta, 80, 70, true);
    const Vector3 p = racer->transform()->position();
    EXPECT_NEAR(p.x, 80 * std::cos(theta), 1e-3f);
    EXPECT_NEAR(p.y, 0.025f, 1e-4f);
    EXPECT_NEAR(p.z, 70 * std::sin(theta), 1e-3f);
    // The direction is the chord between the two points of the lane, not the tangent, so it
    // depends on how far ahead the mode looks.
    const Vector3 aim = (TrackManager::Evaluate(theta + c.ahead, 80, 70) - TrackManager::Evaluate(theta, 80, 70)).normalized();
    EXPECT_NEAR(Vector3::Dot(racer->transform()->forward(), aim), 1.0f, 1e-5f);
    EXPECT_NEAR(racer->transform()->up().y, 1.0f, 1e-5f);
    // Set to its target speed along its forward axis.
    EXPECT_NEAR(Vector3::Distance(racer->m_rigidbody->velocity(), racer->transform()->forward() * 15.0f), 0.0f, 1e-3f);
    EXPECT_FALSE(racer->inPits);
    // The next case places its racer at the same spot, so this one has to be gone first.
    DestroyImmediate(racer->gameObject());
  }
}

TEST_F(RacerControllerTest, RacersHoldTheirLanesOnBothSurfaces) {
  // The handling of every car follows the mode through the player's controller.
  auto* controller = player->gameObject()->AddComponent<PlayerController>();
  controller->SetInstance();
  // Registered as the instance so that cars can read the handling from it, but switched off so
  // that it does not drive the player's car.
  controller->SetEnabled(false);
  for (Mode mode : {Mode::Ovalon, Mode::Dustara, Mode::Mirrex}) {
    SCOPED_TRACE(GameplayManager::ModeName(mode));
    RunState::SetMode(mode);
    RacerController* inner = Racer(14);
    RacerController* outer = Racer(14);
    inner->reversed = outer->reversed = mode == Mode::Mirrex;
    // One lane near the inner edge and one near the outer, placed about half an oval apart so that
    // the two racers do not disturb each other.
    const Ellipse a = track->GetEllipse(0.1f), b = track->GetEllipse(0.9f);
    inner->SetTheta(0.3f, a.xRadius, a.zRadius, true);
    outer->SetTheta(3.5f, b.xRadius, b.zRadius, true);
    const float start = track->GetTheta(inner->transform()->position());
    Steps(500);  // ten seconds, most of a lap
    EXPECT_LT(LaneError(inner), 1.5f);
    EXPECT_LT(LaneError(outer), 1.5f);
    // The angle covered is wrapped into 0 to 2 pi, so driving in reverse shows up as a large
    // value: -2 radians reads as about 4.28. That is why Mirrex expects more than pi and the
    // others less.
    const float travelled = MathExtension::mod(track->GetTheta(inner->transform()->position()) - start, 2 * Mathf::PI);
    // Round the oval in its own direction.
    if (mode == Mode::Mirrex) {
      EXPECT_GT(travelled, Mathf::PI);
    } else {
      EXPECT_LT(travelled, Mathf::PI);
      EXPECT_GT(travelled, 1.0f);
    }
    DestroyImmediate(inner->gameObject());
    DestroyImmediate(outer->gameObject());
  }
}

// The player's hit opens a window of 3 s, which FixedUpdate counts down in steps of 0.02 s. A
// wreck found while it is open scores; 145 steps leave 0.1 s of it, and 155 are too many.
TEST_F(RacerControllerTest, AWreckWithinThreeSecondsOfThePlayersHitIsATakedown) {
  struct Case {
    int stepsAfterHit;
    int takedowns;
  } cases[] = {{145, 1}, {155, 0}};  // 2.9 s and 3.1 s
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stepsAfterHit);
    RacerController* racer = Racer();
    racer->SetTheta(0.5f, 80, 70, true);
    HitByPlayer(racer);
    EXPECT_FLOAT_EQ(racer->takeDownTimer, 3.0f);
    for (int i = 0; i < c.stepsAfterHit; ++i) racer->FixedUpdate();
    racer->m_carPhysics->isWrecked = true;
    racer->FixedUpdate();
    // The second update with the car still wrecked must not score again, so one wreck is worth one
    // takedown.
    racer->FixedUpdate();
    EXPECT_EQ(racer->takedownsScored, c.takedowns);
    // A wrecked racer is not hit again: the window stays shut.
    HitByPlayer(racer);
    racer->FixedUpdate();
    EXPECT_EQ(racer->takedownsScored, c.takedowns);
    DestroyImmediate(racer->gameObject());
  }
}

TEST_F(RacerControllerTest, ASecondHitReopensTheWindowAndOnlyThePlayerOpensIt) {
  RacerController* racer = Racer();
  racer->SetTheta(0.5f, 80, 70, true);
  HitByPlayer(racer);
  // 140 steps are 2.8 s, so the window is still open at the second hit. After 140 more, it is open
  // only if that hit started it afresh at 3 s.
  for (int i = 0; i < 140; ++i) racer->FixedUpdate();
  HitByPlayer(racer);
  for (int i = 0; i < 140; ++i) racer->FixedUpdate();  // 5.6 s after the first hit
  racer->m_carPhysics->isWrecked = true;
  racer->FixedUpdate();
  EXPECT_EQ(racer->takedownsScored, 1);

  RacerController* other = Racer();
  Collision byRacer;
  // The same call as for a player's hit, but with another racer's body, so the timer must stay at
  // zero.
  byRacer.rigidbody = racer->m_rigidbody;
  other->OnCollisionEnter(byRacer);
  EXPECT_EQ(other->takeDownTimer, 0.0f);
}

TEST_F(RacerControllerTest, ShrinkingScalesTheCarAndItsMassAndAShrunkenCarTouchedIsWreckedAtOnce) {
  RacerController* racer = Racer();
  racer->SetTheta(0.5f, 80, 70, true);
  const float mass = racer->m_rigidbody->mass();
  racer->Shrink();
  // A second shrink that took effect would give a scale of 0.16 and mix up what UnShrink has to
  // restore.
  racer->Shrink();  // once only
  EXPECT_EQ(racer->transform()->localScale(), (Vector3{0.4f, 0.4f, 0.4f}));
  // Mass follows volume: 0.4 x 0.4 x 0.4 = 0.064.
  EXPECT_FLOAT_EQ(racer->m_rigidbody->mass(), mass * 0.064f);
  EXPECT_TRUE(racer->m_carPhysics->m_carBody->isShrunken);
  HitByPlayer(racer);
  EXPECT_TRUE(racer->m_carPhysics->isWrecked);
  // The wreck happens in the collision itself, but the takedown is scored in the next update,
  // which finds the window open.
  racer->FixedUpdate();
  EXPECT_EQ(racer->takedownsScored, 1);
  racer->UnShrink();
  EXPECT_EQ(racer->transform()->localScale(), Vector3::one());
  EXPECT_FLOAT_EQ(racer->m_rigidbody->mass(), mass);
  EXPECT_FALSE(racer->m_carPhysics->m_carBody->isShrunken);
}

TEST_F(RacerControllerTest, FreezingStopsTheCarForTwoSecondsOfGameTime) {
  GraphicsManager* gm = Effects();
  // The template only names the object, which is enough for the racer to have a block to show,
  // scale and hide.
  gm->iceBlockTemplate = [](GameObject& go) { go.name = "ice"; };
  RacerController* racer = Racer();
  racer->SetTheta(0.5f, 80, 70, true);
  Steps(5);
  racer->Freeze(nullptr);
  EXPECT_TRUE(racer->isFrozen);
  // Freezing works by switching off the car's driving component, so thawing must switch it back on
  // or the racer would stay put.
  EXPECT_FALSE(racer->m_carPhysics->enabled());
  ASSERT_NE(racer->ice, nullptr);
  EXPECT_TRUE(racer->ice->gameObject()->activeSelf());
  // The block wraps the body's bounds with a margin, standing on the ground.
  const Bounds b = racer->m_carPhysics->m_carBody->bounds();
  EXPECT_EQ(racer->ice->localScale(), b.size() + RacerController::ICE_SIZE);
  EXPECT_NEAR(racer->ice->localPosition().y, b.center.y + 0.1f, 1e-5f);
  // 95 steps are 1.9 s, just short of the thaw, and the next 10 bring it to 2.1 s.
  Steps(95);
  EXPECT_TRUE(racer->isFrozen);
  Steps(10);
  EXPECT_FALSE(racer->isFrozen);
  EXPECT_TRUE(racer->m_carPhysics->enabled());
  EXPECT_FALSE(racer->ice->gameObject()->activeSelf());
}

// What counts at the thaw is whether the car was wrecked before and whether it now hangs in the
// air. The last row scores a takedown although the wrecked flag stays false, so the two results
// are checked separately.
TEST_F(RacerControllerTest, ThawingKeepsAnEarlierWreckAndScoresOnlyWhatTheFreezeCaused) {
  struct Case {
    const char* name;
    bool wreckedBefore;
    float height;  // where the car thaws
    int takedowns;
  } cases[] = {
      {"frozen while wrecked", true, 0.025f, 0},
      {"thaws on the ground", false, 0.025f, 0},
      {"thaws in the air after the player's hit", false, 5.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RacerController* racer = Racer();
    racer->SetTheta(0.5f, 80, 70, true);
    // Set before the hit, because a car that is already wrecked does not open the takedown window.
    racer->m_carPhysics->isWrecked = c.wreckedBefore;
    HitByPlayer(racer);
    racer->Freeze(nullptr);
    Vector3 p = racer->transform()->position();
    racer->transform()->SetPosition({p.x, c.height, p.z});
    // The thaw looks for ground under the car, so the physics world must know the new height
    // before UnFreeze runs.
    Physics::SyncTransforms();
    racer->UnFreeze();
    EXPECT_EQ(racer->m_carPhysics->isWrecked, c.wreckedBefore);
    EXPECT_EQ(racer->takedownsScored, c.takedowns);
    DestroyImmediate(racer->gameObject());
  }
}

TEST_F(RacerControllerTest, ResettingEffectsUndoesShrinkAndFreeze) {
  RacerController* racer = Racer();
  racer->SetTheta(0.5f, 80, 70, true);
  racer->Shrink();
  racer->Freeze(nullptr);
  // Set by hand, as no hit took place here, to show that the window is closed along with the other
  // effects.
  racer->takeDownTimer = 2;
  racer->ResetEffects(true);
  EXPECT_FALSE(racer->isShrunken);
  EXPECT_FALSE(racer->isFrozen);
  EXPECT_EQ(racer->takeDownTimer, 0.0f);
  EXPECT_TRUE(racer->m_carPhysics->enabled());
  Steps(150);  // the cancelled thaw never runs
  EXPECT_FALSE(racer->isFrozen);
}

TEST_F(RacerControllerTest, PitLaneEntryAndExit) {
  RacerController* racer = Racer();
  racer->SetTheta(0.5f, 80, 70, true);
  // Only during a run, and never the player's car.
  racer->SendMessage("EnterPits");
  EXPECT_FLOAT_EQ(racer->XRadius, 80);
  RunState::SetState(State::Playing);
  racer->SendMessage("EnterPits");
  EXPECT_FLOAT_EQ(racer->XRadius, track->pitLaneXRadius);
  EXPECT_FLOAT_EQ(racer->ZRadius, track->pitLaneZRadius);
  // The player's car can also carry a racer controller. It is told apart by its tag, so the same
  // message leaves its lane alone.
  RacerController* playerAI = player->gameObject()->AddComponent<RacerController>();
  playerAI->SetTheta(0.5f, 80, 70, false);
  playerAI->SendMessage("EnterPits");
  EXPECT_FLOAT_EQ(playerAI->XRadius, 80);

  // A racer placed on the pit lane is in the pits and leaves them for the inner half of the track.
  RacerController* pitted = Racer();
  pitted->SetTheta(0.5f, track->pitLaneXRadius, track->pitLaneZRadius, true);
  EXPECT_TRUE(pitted->inPits);
  pitted->SendMessage("EnterPits");
  EXPECT_FLOAT_EQ(pitted->XRadius, track->pitLaneXRadius);
  // Only a range is promised for the lane after the pits, so the exit is repeated to check that
  // every choice stays within it.
  for (int i = 0; i < 20; ++i) {
    pitted->ExitPits();
    EXPECT_GE(pitted->XRadius, track->LerpXRadius(0));
    EXPECT_LE(pitted->XRadius, track->LerpXRadius(0.5f));
    // Works back from the x radius to the position across the track, between 0 and 1. The z radius
    // must belong to the same position, or the racer would follow an ellipse that is not one of
    // the track's lanes.
    const float w = (pitted->XRadius - track->minXRadius) / (track->maxXRadius - track->minXRadius);
    EXPECT_NEAR(pitted->ZRadius, track->LerpZRadius(w), 1e-3f);
  }
}

TEST_F(RacerControllerTest, InterceptorsJoinWhenEnabledAndMatchThePlayersLane) {
  RacerController* racer = Racer();
  racer->SetTheta(0.5f, 80, 70, true);
  auto* match = racer->gameObject()->AddComponent<MatchPlayerLane>();
  ASSERT_EQ(racer->interceptors.size(), 1u);
  // The player is at an angle of 2.0 and the racer at 0.5: matching the lane does not depend on
  // being close.
  player->transform()->SetPosition(TrackManager::Evaluate(2.0f, track->LerpXRadius(0.75f), track->LerpZRadius(0.75f)));
  racer->FixedUpdate();
  // The lane through a point is measured across the middle lane's angle: close, not exact, off the middle.
  EXPECT_NEAR(racer->XRadius, track->LerpXRadius(0.75f), 0.05f);
  EXPECT_NEAR(racer->ZRadius, track->LerpZRadius(0.75f), 0.05f);
  // Disabling takes the interceptor off the racer's list, so it no longer changes the lane.
  match->SetEnabled(false);
  EXPECT_TRUE(racer->interceptors.empty());
}

TEST_F(RacerControllerTest, AttackersCloseInLightOnThePlayersLaneAndStayHeavyElsewhere) {
  auto* controller = player->gameObject()->AddComponent<PlayerController>();
  controller->SetInstance();
  controller->SetEnabled(false);
  ModeTuning modes;
  // Equal start and end speeds keep the player's target at 20 whatever the run clock says, which
  // makes the attacker's 20.5 predictable.
  modes.Speeds(GameMode::Ovalon, 20, 20);
  RacerController* racer = Racer();
  auto* attack = racer->gameObject()->AddComponent<AttackPlayer>();
  racer->Initialize();
  const float mass = racer->m_rigidbody->mass();
  struct Case {
    float playerTheta, playerWidth;
    bool light;
    float laneWidth;
  } cases[] = {
      {0.55f, 0.3f, true, 0.3f},   // close and on an inner lane: follow it
      {0.55f, 0.8f, true, 0.0f},   // close but wide: own lane
      {2.00f, 0.3f, false, 0.0f},  // far away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.playerTheta << " " << c.playerWidth);
    // Each row starts again from the same lane, so a lane chosen in the row before cannot pass for
    // this row's result.
    racer->SetTheta(0.5f, 80, 70, true);
    player->transform()->SetPosition(
        TrackManager::Evaluate(c.playerTheta, track->LerpXRadius(c.playerWidth), track->LerpZRadius(c.playerWidth)));
    attack->OnBeforeFixedUpdate();
    // Half a unit above the player's target in every row, so an attacker gains on the player
    // slowly wherever it is.
    EXPECT_FLOAT_EQ(racer->m_carPhysics->speed, 20.5f);
    // Near the player the attacker has its normal mass, and far away ten times as much. The second
    // row shows that closeness alone decides this, even when the player's lane is too wide to
    // follow.
    EXPECT_FLOAT_EQ(racer->m_rigidbody->mass(), c.light ? mass : 10 * mass);
    EXPECT_NEAR(racer->XRadius, track->LerpXRadius(c.laneWidth), 0.05f);
  }
}

TEST_F(RacerControllerTest, AheadOfThePlayerIsTheHalfOfTheOvalInFront) {
  player->transform()->SetPosition(TrackManager::Evaluate(1.0f, 80, 70));
  RacerController* racer = Racer();
  racer->SetTheta(1.5f, 80, 70, false);
  EXPECT_TRUE(racer->aheadOfPlayer);
  racer->SetTheta(0.5f, 80, 70, false);
  EXPECT_FALSE(racer->aheadOfPlayer);
  // Slightly more than half an oval in front of the player is nearer from behind, so it no longer
  // counts as ahead.
  racer->SetTheta(1.0f + Mathf::PI + 0.1f, 80, 70, false);
  EXPECT_FALSE(racer->aheadOfPlayer);
}

}  // namespace
}  // namespace ovalon::test
