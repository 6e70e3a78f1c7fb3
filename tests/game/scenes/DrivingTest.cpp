// The oval's tuning against the cars' handling, driven through the engine's input as a player drives: at the
// minimum speed a finger held through the bends keeps the car on the track lap after lap, full lock turns
// tighter than any bend (the infield wall keeps a constant hold from cutting across), letting go drifts the
// car out to the wall; at the maximum speed full lock no longer makes the bends and the same finger meets a
// wall.
#include <functional>

#include "SceneFixture.h"
#include "engine/physics/Physics.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerHealth.h"
#include "game/cars/RacerController.h"
#include "game/scenes/SceneLayers.h"
#include "support/ModeTuning.h"

namespace ovalon::test {
namespace {

constexpr float kLap = 2 * Mathf::PI;

struct DriveLog {
  float minWidth = 1, maxWidth = 0;
  float progress = 0;
  float startHealth = 0, endHealth = 0;
  bool stillRacing = true;
  bool leftTheRoad = false;  // no road under the car, or past a wall
};

class DrivingTest : public SceneFixture {
 protected:
  // Pins the target speed of every mode to its minimum (or maximum) for the whole drive.
  void PinSpeed(bool maximum) {
    for (GameMode mode : kGameModes) {
      const GameModeInfo& m = GameModes::Get(mode);
      const float v = maximum ? m.maxSpeed : m.minSpeed;
      modes.Speeds(mode, v, v);
    }
  }
  ModeTuning modes;

  void StartAt(GM::GameMode mode, bool maximumSpeed) {
    LoadScene();
    GM::instance->SetGameMode(mode);
    PinSpeed(maximumSpeed);
    StartRunAndCountDown();
  }

  // Drives with `hold` deciding the finger before every frame, until `laps` are done, the run ends or the
  // time is up.
  DriveLog Drive(const std::function<bool()>& hold, float laps, double seconds) {
    DriveLog log;
    const TrackManager* track = TrackManager::instance;
    const float wallX = track->maxXRadius + 1.5f, wallZ = track->maxZRadius + 1.5f;
    log.startHealth = PlayerHealth::instance->Health;
    Progress();
    for (int frame = 0; frame < seconds / kDt; ++frame) {
      Touch(hold());
      Engine::Frame(kDt);
      if (!GM::isPlaying()) {
        log.stillRacing = false;
        break;
      }
      const float w = Width();
      log.minWidth = std::min(log.minWidth, w);
      log.maxWidth = std::max(log.maxWidth, w);
      const Vector3 p = car()->position();
      RaycastHit hit;
      const bool road = Physics::Raycast(p + Vector3{0, 1, 0}, Vector3::down(), hit, 3.0f, SceneLayers::groundMask());
      if (!road || (p.x / wallX) * (p.x / wallX) + (p.z / wallZ) * (p.z / wallZ) > 1) log.leftTheRoad = true;
      log.progress = Progress();
      if (log.progress >= laps * kLap) break;
    }
    log.endHealth = PlayerHealth::instance->Health;
    Touch(false);
    return log;
  }

  // The player's way round: hold while the car is about to be outside the middle lane.
  static bool HoldOutsideTheMiddle() { return WidthAhead(0.75f) > 0.5f; }
};

TEST_F(DrivingTest, AtMinimumSpeedAFingerHeldThroughTheBendsKeepsTheCarOnTheTrack) {
  for (GM::GameMode mode : {GM::GameMode::Ovalon, GM::GameMode::Dustara, GM::GameMode::Mirrex}) {
    SCOPED_TRACE(GM::ModeName(mode));
    StartAt(mode, false);
    DriveLog log = Drive(HoldOutsideTheMiddle, 2, 120);
    EXPECT_TRUE(log.stillRacing);
    EXPECT_GE(log.progress, 2 * kLap) << "two laps";
    EXPECT_FALSE(log.leftTheRoad);
    // Clear of both walls all the way round, and never touched.
    EXPECT_GT(log.minWidth, 0.05f);
    EXPECT_LT(log.maxWidth, 0.95f);
    EXPECT_EQ(log.endHealth, log.startHealth);
    TearDown();
  }
}

TEST_F(DrivingTest, AtMinimumSpeedAConstantHoldTurnsInwardsAndTheInfieldWallHoldsTheCar) {
  StartAt(GM::GameMode::Ovalon, false);
  const float start = Width();
  DriveLog log = Drive([] { return true; }, 1, 8);
  // Full lock is tighter than every bend: the car never runs wide, it turns in to the infield wall, which
  // keeps it on the road.
  EXPECT_LE(log.maxWidth, start + 0.02f);
  EXPECT_LT(log.minWidth, 0.02f);
  EXPECT_FALSE(log.leftTheRoad);
}

TEST_F(DrivingTest, LettingGoDriftsTheCarOutToTheWall) {
  StartAt(GM::GameMode::Ovalon, false);
  DriveLog log = Drive([] { return false; }, 1, 60);
  EXPECT_GE(log.maxWidth, 0.99f) << "out to the outer edge";
  EXPECT_LT(log.endHealth, log.startHealth) << "and into the wall";
  EXPECT_FALSE(log.leftTheRoad) << "which holds the car in";
}

// Full lock from the middle lane through the bend at the +x end of the oval: tighter than the lane at the
// minimum speed, wider than it at the maximum, where the grip gives out.
TEST_F(DrivingTest, FullLockThroughABendTurnsInAtMinimumSpeedAndSlidesWideAtMaximum) {
  for (bool maximum : {false, true}) {
    SCOPED_TRACE(maximum ? "maximum speed" : "minimum speed");
    StartAt(GM::GameMode::Ovalon, maximum);
    TrackManager* track = TrackManager::instance;
    GM::instance->m_playerCarAI->SetTheta(-0.6f, track->avgXRadius, track->avgZRadius, true);
    const float start = Width();
    DriveLog log = Drive([] { return true; }, 0.2f, 10);
    EXPECT_TRUE(log.stillRacing);
    if (maximum) {
      EXPECT_GT(log.maxWidth, start + 0.08f) << "slides wide";
    } else {
      EXPECT_LE(log.maxWidth, start + 0.01f);
      EXPECT_LT(log.minWidth, start - 0.3f) << "turns in";
    }
    TearDown();
  }
}

// The finger that keeps the car clear at the minimum speed meets a wall within two laps at the maximum.
TEST_F(DrivingTest, AtMaximumSpeedTheSameFingerMeetsAWall) {
  StartAt(GM::GameMode::Ovalon, true);
  DriveLog log = Drive(HoldOutsideTheMiddle, 2, 60);
  EXPECT_TRUE(log.minWidth <= 0.01f || log.maxWidth >= 0.99f || log.endHealth < log.startHealth || !log.stillRacing)
      << log.minWidth << " " << log.maxWidth;
}

}  // namespace
}  // namespace ovalon::test
