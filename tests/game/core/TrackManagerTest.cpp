// The oval's geometry: angles and lanes of points, points of angles and lanes, the look-ahead point, the
// ground probe, the pit stalls and the player's cached angle.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/cars/PlayerController.h"
#include "game/core/MathExtension.h"
#include "game/core/TrackManager.h"

namespace ovalon {
namespace {

// Track angles are in radians and run from 0 on the +x axis through pi / 2 on the +z axis, so the
// expected angles below are written as fractions of these two.
constexpr float kPi = Mathf::PI;
constexpr float kTwoPi = 2.0f * Mathf::PI;

// The angular distance of two angles.
float AngleGap(float a, float b) {
  // Takes the shorter way round, so that angles on both sides of the wrap count as close: for 0.01
  // and 6.27 d is 6.26 and the second term gives about 0.023. A plain difference would fail
  // whenever an angle just under a full turn comes back as 0.
  float d = std::fabs(a - b);
  return std::fmin(MathExtension::mod(d, kTwoPi), MathExtension::mod(kTwoPi - d, kTwoPi));
}

// The oval these tests share: the inner edge is 80 x 40, the outer edge 100 x 56, so a lane
// fraction of 1 is worth 20 in x and 16 in z. The engine is reset on both sides of a test because
// the instance and the player's car are static and would otherwise carry over.
class Track : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    GameObject* go = SceneManager::GetActiveScene()->CreateGameObject("track");
    track = go->AddComponent<TrackManager>();
    // The radii go in before Initialize, since the middle lane follows from them: (80 + 100) / 2 =
    // 90 and (40 + 56) / 2 = 48, the pair used as the middle ellipse in the tests below.
    track->minXRadius = 80;
    track->maxXRadius = 100;
    track->minZRadius = 40;
    track->maxZRadius = 56;
    track->SetInstance();
    track->Initialize();
  }
  void TearDown() override { Engine::Reset(); }
  TrackManager* track = nullptr;
};

TEST_F(Track, InitializationFindsTheMiddleLaneAndThePitStallsInSceneOrder) {
  Scene* scene = SceneManager::GetActiveScene();
  GameObject* pits = scene->CreateGameObject("pits");
  std::vector<Transform*> stalls;
  for (const char* name : {"stall0", "stall1", "stall2"}) {
    GameObject* stall = scene->CreateGameObject(name, pits->transform());
    stalls.push_back(stall->transform());
    // A grandchild is part of a stall, not a stall.
    scene->CreateGameObject("light", stall->transform());
  }
  // The fixture has already initialized the track without a pit lane, so Initialize runs again to
  // pick up the stalls. It must take effect on a repeated call.
  track->pitLaneParent = pits->transform();
  track->Initialize();

  EXPECT_FLOAT_EQ(track->avgXRadius, 90);
  EXPECT_FLOAT_EQ(track->avgZRadius, 48);
  EXPECT_EQ(track->pitStalls, stalls);
  // The fixed seed makes the draws repeatable. 300 draws over three stalls average 100 each, so
  // the limit of 50 leaves room for scatter but catches a stall that is hardly ever drawn.
  Random::InitState(3);
  std::vector<int> picked(3, 0);
  for (int i = 0; i < 300; ++i) {
    Transform* stall = track->GetRandomPitStall();
    auto it = std::find(stalls.begin(), stalls.end(), stall);
    // Has to stop the test here: for an unknown stall the index below would be 3, past the end of
    // the counts.
    ASSERT_NE(it, stalls.end());
    ++picked[static_cast<size_t>(it - stalls.begin())];
  }
  for (int count : picked) EXPECT_GT(count, 50);
}

TEST_F(Track, GetThetaOnTheFourAxesNeverReachesAFullTurn) {
  struct Case { Vector3 point; float theta; };
  // The angle grows from +x towards +z. The last two points, 3 and 500 from the centre, are far
  // off the lanes: on an axis the distance must not change the angle.
  for (Case c : {Case{{90, 0, 0}, 0}, Case{{0, 0, 48}, kPi / 2}, Case{{-90, 0, 0}, kPi}, Case{{0, 0, -48}, 1.5f * kPi},
                 Case{{3, 0, 0}, 0}, Case{{0, 0, 500}, kPi / 2}}) {
    float theta = track->GetTheta(c.point);
    EXPECT_NEAR(theta, c.theta, 1e-5f) << c.point.x << ", " << c.point.z;
  }
  // Just below the +x axis the angle is just below a full turn, or wraps to 0; never 2 pi itself.
  for (float z : {-1e-3f, -1e-6f, -1e-9f}) {
    // For z = -1e-6 the angle is about 2e-8 short of a full turn, less than the spacing of floats
    // near 6.28 (about 5e-7). The sum then rounds to 2 pi itself, so the strict upper limit holds
    // only if that result is brought back to 0.
    float theta = track->GetTheta({90, 0, z});
    EXPECT_GE(theta, 0.0f);
    EXPECT_LT(theta, kTwoPi);
    EXPECT_LT(AngleGap(theta, 0), 1e-4f);
  }
}

TEST_F(Track, GetThetaInvertsEvaluateOnAnyEllipseAtAnyHeight) {
  struct Radii { float x, z; };
  // The last ellipse is longer along z than along x, so a mix-up of the two radii shows.
  for (Radii r : {Radii{90, 48}, Radii{80, 40}, Radii{100, 56}, Radii{30, 70}}) {
    for (int i = -40; i <= 80; ++i) {
      // Runs from -40 x 0.157 = -6.28 to 80 x 0.157 = 12.56, about one turn backwards and two
      // forwards. GetTheta must bring them all into a single turn, hence the comparison through
      // AngleGap.
      float t = i * 0.157f;
      for (float y : {0.0f, 3.5f, -0.8f}) {
        Vector3 p = TrackManager::Evaluate(t, r.x, r.z) + Vector3{0, y, 0};
        float theta = TrackManager::GetTheta(p, r.x, r.z);
        EXPECT_GE(theta, 0.0f);
        EXPECT_LT(theta, kTwoPi);
        EXPECT_LT(AngleGap(theta, t), 2e-5f) << "t " << t << " on " << r.x << "x" << r.z;
      }
    }
  }
  EXPECT_EQ(TrackManager::GetLocation(1.0f, 90, 48), TrackManager::Evaluate(1.0f, 90, 48));
}

TEST_F(Track, GetWidthIsZeroInsideOneOutsideAndLinearBetween) {
  // On the axes the edges' points share the middle lane's angle: the fractions are exact.
  for (float t : {0.0f, kPi / 2, kPi, 1.5f * kPi}) {
    // On the +x axis the edges are at 80 and 100, so the quarter point is at 85 and its width is
    // (85 - 80) / 20 = 0.25. The last case lifts a point by 4 to show that height plays no part.
    Vector3 inner = TrackManager::Evaluate(t, 80, 40), outer = TrackManager::Evaluate(t, 100, 56);
    struct Case { Vector3 point; float width; };
    for (Case c : {Case{inner, 0}, Case{outer, 1}, Case{Vector3::Lerp(inner, outer, 0.5f), 0.5f},
                   Case{Vector3::Lerp(inner, outer, 0.25f), 0.25f}, Case{inner * 0.5f, 0}, Case{outer * 1.5f, 1},
                   Case{Vector3::Lerp(inner, outer, 0.75f) + Vector3{0, 4, 0}, 0.75f}})
      EXPECT_NEAR(track->GetWidth(c.point), c.width, 1e-5f) << "theta " << t << " width " << c.width;
  }
  // Elsewhere the middle lane is exact and the edges are close; inside and outside are clamped.
  for (float t : {0.7f, 2.5f, 4.4f, 5.9f}) {
    // Off the axes, edge points with the same t do not share one track angle, because the ellipses
    // differ in shape: 40 / 80 = 0.5, 48 / 90 = 0.53 and 56 / 100 = 0.56. That is why the edges
    // get a tolerance of 0.03 while the middle lane stays tight.
    Vector3 inner = TrackManager::Evaluate(t, 80, 40), outer = TrackManager::Evaluate(t, 100, 56);
    EXPECT_NEAR(track->GetWidth(TrackManager::Evaluate(t, 90, 48)), 0.5f, 1e-5f);
    EXPECT_NEAR(track->GetWidth(inner), 0, 0.03f);
    EXPECT_NEAR(track->GetWidth(outer), 1, 0.03f);
    EXPECT_EQ(track->GetWidth(inner * 0.7f), 0.0f);
    EXPECT_EQ(track->GetWidth(outer * 1.3f), 1.0f);
    // Starts below the lowest width, so that a first result of 0 passes the strict comparison.
    float last = -1;
    for (float w = 0; w <= 1.0f; w += 0.1f) {  // growing outwards
      float width = track->GetWidth(Vector3::Lerp(inner, outer, w));
      EXPECT_GT(width, last);
      last = width;
    }
  }
  Ellipse middle = track->GetEllipse(0.5f);
  EXPECT_FLOAT_EQ(middle.xRadius, track->avgXRadius);
  EXPECT_FLOAT_EQ(middle.zRadius, track->avgZRadius);
  // A point picks its ellipse through its width: 44 on the z axis is (44 - 40) / 16 = 0.25, which
  // gives an x radius of 80 + 0.25 x 20 = 85.
  Ellipse through = track->GetEllipse(Vector3{0, 0, -44});
  EXPECT_NEAR(through.xRadius, 85, 1e-3f);
  EXPECT_NEAR(through.zRadius, 44, 1e-3f);
  // Widths outside [0, 1] are clamped like the lerp they are.
  EXPECT_FLOAT_EQ(track->GetEllipse(1.7f).xRadius, 100);
}

TEST_F(Track, RandomLanesStayBetweenTheGivenWidths) {
  Random::InitState(11);
  for (int i = 0; i < 200; ++i) {
    float x = 0, z = 0;
    track->GetRandomEllipse(0.2f, 0.4f, x, z);
    // Widths 0.2 and 0.4 are x radii of 80 + 0.2 x 20 = 84 and 80 + 0.4 x 20 = 88.
    EXPECT_GE(x, 84 - 1e-3f);
    EXPECT_LE(x, 88 + 1e-3f);
    EXPECT_NEAR((x - 80) / 20, (z - 40) / 16, 1e-4f);  // one width for both radii
    Ellipse any = track->GetRandomEllipse();
    EXPECT_GE(any.zRadius, 40);
    EXPECT_LE(any.zRadius, 56);
  }
}

TEST_F(Track, LookPointAheadKeepsTheLaneAndHeight) {
  for (float t : {0.3f, 2.0f, 4.0f}) {
    Vector3 onMiddle = TrackManager::Evaluate(t, 90, 48) + Vector3{0, 1.5f, 0};
    Vector3 same = track->GetLookPointAhead(onMiddle, 0);
    EXPECT_NEAR(Vector3::Distance(same, onMiddle), 0, 1e-3f);
    Vector3 nextOnMiddle = track->GetLookPointAhead(onMiddle, TrackManager::thetaEpsilon);
    EXPECT_NEAR(Vector3::Distance(nextOnMiddle, TrackManager::Evaluate(t + TrackManager::thetaEpsilon, 90, 48) +
                                                    Vector3{0, 1.5f, 0}),
                0, 1e-3f);

    Vector3 outerLane = Vector3::Lerp(TrackManager::Evaluate(t, 80, 40), TrackManager::Evaluate(t, 100, 56), 0.8f);
    outerLane.y = 0.4f;
    Vector3 ahead = track->GetLookPointAhead(outerLane, TrackManager::thetaEpsilon);
    EXPECT_FLOAT_EQ(ahead.y, 0.4f);
    EXPECT_NEAR(AngleGap(track->GetTheta(ahead), track->GetTheta(outerLane) + TrackManager::thetaEpsilon), 0, 1e-4f);
    // On the middle lane's ellipse scaled through the point: the lane drifts by little.
    EXPECT_NEAR(track->GetWidth(ahead), track->GetWidth(outerLane), 0.05f);

    Vector3 direction = track->GetDirectionAhead(outerLane, TrackManager::thetaEpsilon, true);
    EXPECT_NEAR(direction.magnitude(), 1, 1e-5f);
    // (-sin t, 0, cos t) is the tangent of a circle at t. The oval's tangent leans away from it
    // between the axes, so the dot product is held to 0.9 and not to 1.
    EXPECT_GT(Vector3::Dot(direction, Vector3{-std::sin(t), 0, std::cos(t)}), 0.9f);  // counter-clockwise
    // With the last argument false the vector keeps its length, the distance from the car to the
    // point ahead; with true it is scaled to 1.
    EXPECT_NEAR(track->GetDirectionAhead(outerLane, TrackManager::thetaEpsilon, false).magnitude(),
                Vector3::Distance(ahead, outerLane), 1e-4f);
  }
  // The static form starts at angle 0 and goes a quarter turn on, ending on the +z axis. Unlike
  // the look point above it does not carry over the height: the 7 is gone from the result.
  Vector3 point = TrackManager::GetEllipsePointAhead({50, 7, 0}, kPi / 2, 90, 48);
  EXPECT_NEAR(Vector3::Distance(point, {0, 0, 48}), 0, 1e-3f);
}

TEST_F(Track, GroundProbeHitsFromAboveTheTrack) {
  GameObject* ground = SceneManager::GetActiveScene()->CreateGameObject("ground");
  // The box is 1 high and centred at 0.7, so its top is at 1.2, above the track's plane. The probe
  // has to start higher than that to hit it.
  ground->transform()->SetPosition({0, 0.7f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
  Engine::RunFrames(1, 0.02);
  RaycastHit hit;
  ASSERT_TRUE(TrackManager::GetHit(1.0f, 90, 48, hit));
  EXPECT_NEAR(hit.point.y, 1.2f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 90 * std::cos(1.0f), 1e-3f);
  // Ground more than a metre below the plane is out of reach.
  ground->transform()->SetPosition({0, -1.6f, 0});
  // The top is now at -1.6 + 0.5 = -1.1. The frame runs after the move so that the probe is tested
  // against the box's new place.
  Engine::RunFrames(1, 0.02);
  EXPECT_FALSE(TrackManager::GetHit(1.0f, 90, 48, hit));
}

TEST_F(Track, PlayerThetaIsWorkedOutOncePerPosition) {
  GameObject* car = SceneManager::GetActiveScene()->CreateGameObject("player");
  TrackManager::SetPlayerCar(car->transform(), ~0);
  car->transform()->SetPosition(TrackManager::Evaluate(1.2f, 90, 48) + Vector3{0, 0.5f, 0});
  EXPECT_NEAR(track->GetPlayerTheta(), 1.2f, 1e-5f);

  // Not moved: the cached angle comes back as it is, without a new computation.
  track->lastPlayerTheta = 99.0f;
  // 99 lies outside [0, 2 pi), so no computation could return it: getting it back proves that the
  // cache answered.
  EXPECT_EQ(track->GetPlayerTheta(), 99.0f);

  car->transform()->SetPosition(TrackManager::Evaluate(4.0f, 90, 48));
  EXPECT_NEAR(track->GetPlayerTheta(), 4.0f, 1e-5f);
  // The stored position is what the next call compares with, so it has to be updated together with
  // the angle.
  EXPECT_EQ(track->lastPlayerPosition, car->transform()->position());

  // The polar angle differs from the track angle off the axes.
  car->transform()->SetPosition({90 * std::cos(1.0f), 0, 48 * std::sin(1.0f)});
  // At track angle 1 the point is about (48.6, 40.4), whose polar angle is about 0.69. The two
  // angles agree on the axes, where a mix-up would go unnoticed.
  EXPECT_NEAR(track->GetPlayerCircularTheta(), std::atan2(48 * std::sin(1.0f), 90 * std::cos(1.0f)), 1e-5f);
}

}  // namespace
}  // namespace ovalon
