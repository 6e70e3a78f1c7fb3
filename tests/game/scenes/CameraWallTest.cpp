// The cameras that follow the player's car stay on the track side of the outer wall and its catch fence: the
// chase camera while the car scrapes along the wall, and the run-ended screen's view of the car wrecked there.
#include "SceneFixture.h"
#include "engine/render/Camera.h"
#include "game/cars/PlayerHealth.h"
#include "game/presentation/CameraManager.h"

namespace ovalon::test {
namespace {

class CameraWallTest : public SceneFixture {
 protected:
  // How far inside the outer wall's track face the camera is: the largest d for which it stands inside the
  // wall's ellipse with both radii d shorter (negative: behind the wall).
  static float InsideTheWall() {
    const Camera* camera = CameraManager::CurrentCamera();
    if (!camera) return -100;
    const TrackManager* track = TrackManager::instance;
    const Vector3 p = camera->transform()->position();
    const auto inside = [&](float d) {
      const float x = p.x / (track->outerWallXRadius - d), z = p.z / (track->outerWallZRadius - d);
      return x * x + z * z <= 1.0f;
    };
    float lo = -20, hi = 20;
    for (int i = 0; i < 40; ++i) (inside((lo + hi) / 2) ? lo : hi) = (lo + hi) / 2;
    return lo;
  }
};

TEST_F(CameraWallTest, TheChaseAndRunEndedCamerasStayOnTheTrackSideOfTheOuterWall) {
  struct Case {
    GM::GameMode mode;
    float lane;  // the finger holds while the car is about to be further out than this; above 1: never
  };
  const Case cases[] = {
      {GM::GameMode::Ovalon, 2.0f},  {GM::GameMode::Ovalon, 0.9f}, {GM::GameMode::Dustara, 2.0f},
      {GM::GameMode::Dustara, 0.9f}, {GM::GameMode::Mirrex, 2.0f}, {GM::GameMode::Mirrex, 0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(GM::ModeName(c.mode)) + " lane " + std::to_string(c.lane));
    LoadScene();
    GM::instance->SetGameMode(c.mode);
    StartRunAndCountDown();
    ASSERT_GT(TrackManager::instance->outerWallXRadius, TrackManager::instance->maxXRadius);
    float closest = 100, widest = 0;
    for (int i = 0; i < static_cast<int>(40 / kDt) && GM::isPlaying(); ++i) {
      Touch(WidthAhead(0.75f) > c.lane);
      Engine::Frame(kDt);
      widest = std::max(widest, Width());
      closest = std::min(closest, InsideTheWall());
    }
    EXPECT_GE(widest, std::min(c.lane - 0.1f, 0.99f)) << "the car got out to the wall";
    EXPECT_GT(closest, 1.0f) << "the chase camera";
    // Wrecked at the wall: the run-ended screen watches the car as it rolls on.
    Touch(false);
    if (GM::isPlaying()) PlayerHealth::instance->Wreck();
    float ended = 100;
    for (int i = 0; i < static_cast<int>(3 / kDt); ++i) {
      Engine::Frame(kDt);
      ended = std::min(ended, InsideTheWall());
    }
    EXPECT_TRUE(GM::isEnded());
    EXPECT_GT(ended, 1.0f) << "the run-ended screen's camera";
    TearDown();
  }
}

}  // namespace
}  // namespace ovalon::test
