// What the expert bot sees of the road: racers ahead and alongside with how far along the track they are, their
// lane, how fast the car closes on them and how fast they move across; nothing further behind; the boxes
// that show a turbo; and where the car points against the track.
#include <gtest/gtest.h>

#include <cmath>

#include "game/sim/Bot.h"
#include "game/sim/BotSight.h"
#include "game/spawning/SpawnerScene.h"

namespace ovalon::test {
namespace {

class BotSightTest : public SpawnerScene {
 protected:
  // A racer on the lane of width fraction `width`, `metres` along the middle lane from the player's car
  // (which stands at angle 0, where a radian of track angle is zRadius metres long), at `speed`.
  RacerController* RacerAt(float metres, float width, float speed) {
    const float theta = metres / track->avgZRadius;
    RacerController* racer = spawner->SpawnRacerAtTheta(theta, speed);
    if (!racer) return nullptr;
    const Ellipse lane = track->GetEllipse(width);
    racer->SetTheta(theta, lane.xRadius, lane.zRadius, true);
    return racer;
  }
  BotView Look(Vector3 velocity) {
    BotView view;
    SeeTheRoadAhead(*track, car->transform()->position(), velocity, view);
    return view;
  }
  static const BotView::Thing* Nearest(const BotView& view, BotView::Kind kind, float distance) {
    const BotView::Thing* best = nullptr;
    for (int i = 0; i < view.thingCount; ++i) {
      const BotView::Thing& t = view.things[i];
      if (t.kind == kind && (!best || std::fabs(t.distance - distance) < std::fabs(best->distance - distance)))
        best = &t;
    }
    return best;
  }
};

TEST_F(BotSightTest, SeesRacersAheadAndAlongsideButNotFarBehind) {
  const Vector3 forward = car->transform()->forward();
  ASSERT_TRUE(RacerAt(20, 0.8f, 15));
  ASSERT_TRUE(RacerAt(-4, 0.2f, 15));
  ASSERT_TRUE(RacerAt(-25, 0.5f, 15));
  const BotView view = Look(forward * 25.0f);
  int racers = 0;
  for (int i = 0; i < view.thingCount; ++i) racers += view.things[i].kind == BotView::Kind::Racer;
  EXPECT_EQ(racers, 2);  // the one 25 m behind is out of sight
  const BotView::Thing* ahead = Nearest(view, BotView::Kind::Racer, 20);
  ASSERT_TRUE(ahead);
  EXPECT_NEAR(ahead->distance, 20, 1.5f);
  EXPECT_NEAR(ahead->width, 0.8f, 0.03f);
  EXPECT_NEAR(ahead->closing, 10, 1);  // 25 m/s against 15
  EXPECT_NEAR(ahead->widthRate, 0, 0.05f);
  const BotView::Thing* beside = Nearest(view, BotView::Kind::Racer, -4);
  ASSERT_TRUE(beside);
  EXPECT_NEAR(beside->distance, -4, 1.5f);
  EXPECT_NEAR(beside->width, 0.2f, 0.03f);
}

TEST_F(BotSightTest, SeesARacerCuttingAcrossAndWhereTheCarPoints) {
  RacerController* racer = RacerAt(30, 0.1f, 15);
  ASSERT_TRUE(racer);
  const Vector3 velocity = car->transform()->forward() * 25.0f;
  const BotView first = Look(velocity);
  const BotView::Thing* plain = Nearest(first, BotView::Kind::Racer, 30);
  ASSERT_TRUE(plain);
  const float before = plain->widthRate;
  // 4 m/s more out across the track, 20 m wide.
  Rigidbody* body = racer->GetComponent<Rigidbody>();
  const Vector3 at = racer->transform()->position();
  body->SetVelocity(body->velocity() + Vector3{at.x, 0, at.z}.normalized() * 4.0f);
  const BotView second = Look(velocity);
  const BotView::Thing* cutting = Nearest(second, BotView::Kind::Racer, 30);
  ASSERT_TRUE(cutting);
  EXPECT_NEAR(cutting->widthRate - before, 0.2f, 0.03f);
  // The car along the track at angle 0 (+z), then turned 0.3 rad in towards the infield (-x).
  car->transform()->SetRotation(Quaternion::LookRotation({0, 0, 1}));
  EXPECT_NEAR(Look(velocity).heading, 0, 0.01f);
  car->transform()->SetRotation(Quaternion::LookRotation({-std::sin(0.3f), 0, std::cos(0.3f)}));
  EXPECT_NEAR(Look(velocity).heading, -0.3f, 0.01f);
}

}  // namespace
}  // namespace ovalon::test
