// A turbo taken in the gameplay scene, driven through the engine's input as a player drives: the boost runs at
// the turbo's speed, and within a few seconds of its end the car is back at the run's target speed and still
// inside the outer wall, whatever the mode and wherever the finger keeps the car.
#include <functional>

#include "SceneFixture.h"
#include "engine/physics/Physics.h"
#include "game/cars/CarPhysics.h"
#include "game/scenes/SceneLayers.h"
#include "game/spawning/PowerupManager.h"

namespace ovalon::test {
namespace {

class TurboDrivingTest : public SceneFixture {
 protected:
  static float Speed() { return car()->gameObject()->GetComponent<Rigidbody>()->velocity().magnitude(); }
  static float Target() { return PlayerController::instance->speed(); }
  // On the road (or the infield's ground) and inside the outer wall's ellipse.
  static bool OnTheTrack() {
    const TrackManager* track = TrackManager::instance;
    const float wallX = track->maxXRadius + 1.5f, wallZ = track->maxZRadius + 1.5f;
    const Vector3 p = car()->position();
    RaycastHit hit;
    const bool ground = Physics::Raycast(p + Vector3{0, 1, 0}, Vector3::down(), hit, 3.0f, SceneLayers::groundMask());
    return ground && (p.x / wallX) * (p.x / wallX) + (p.z / wallZ) * (p.z / wallZ) <= 1;
  }
};

struct TurboCase {
  GameplayManager::GameMode mode;
  float lane;        // the finger holds while the car is about to be further out than this width fraction
  float runUp;       // seconds driven before the turbo is taken
};

TEST_F(TurboDrivingTest, AfterTheBoostTheCarIsBackAtItsTargetSpeedAndStillOnTheTrack) {
  using M = GameplayManager::GameMode;
  const TurboCase cases[] = {
      {M::Dustara, 0.8f, 26.5f}, {M::Dustara, 0.2f, 10.0f}, {M::Ovalon, 0.2f, 8.0f},
      {M::Ovalon, 0.8f, 5.0f},   {M::Mirrex, 0.5f, 12.0f},  {M::Mirrex, 0.8f, 18.0f},
  };
  for (const TurboCase& c : cases) {
    SCOPED_TRACE(std::string(GM::ModeName(c.mode)) + " lane " + std::to_string(c.lane) + " after " +
                 std::to_string(c.runUp) + " s");
    LoadScene();
    GM::instance->SetGameMode(c.mode);
    StartRunAndCountDown();
    const auto drive = [&](double seconds, const std::function<void()>& check) {
      for (int i = 0, n = static_cast<int>(seconds / kDt); i < n && GM::isPlaying(); ++i) {
        Touch(WidthAhead(0.75f) > c.lane);
        Engine::Frame(kDt);
        check();
      }
    };
    drive(c.runUp, [] {});
    ASSERT_TRUE(GM::isPlaying());
    PowerupManager* powerups = PowerupManager::instance;
    powerups->AcquirePowerup(static_cast<int>(PowerupTypes::Turbo));
    const float boost = powerups->upgrades.turboDuration;
    float fastest = 0;
    bool left = false;
    drive(boost, [&] {
      fastest = std::max(fastest, Speed());
      left = left || !OnTheTrack();
    });
    EXPECT_GT(fastest, 1.5f * Target()) << "the boost runs well above the target speed";
    // A few seconds after the boost: back at the target, and the car never left the track on the way.
    drive(PowerupManager::kTurboCoolDown + 2.0f, [&] { left = left || !OnTheTrack(); });
    EXPECT_FALSE(left);
    if (GM::isPlaying()) {
      // (On dirt a car slides a little sideways at its target speed.)
      EXPECT_LT(Speed(), 1.2f * Target());
      float top = 0;
      drive(10.0, [&] {
        left = left || !OnTheTrack();
        top = std::max(top, Speed() / Target());
      });
      EXPECT_FALSE(left);
      EXPECT_LT(top, 1.2f) << "and it stays there";
    }
    TearDown();
  }
}

}  // namespace
}  // namespace ovalon::test
