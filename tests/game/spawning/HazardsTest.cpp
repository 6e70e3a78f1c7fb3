// The road patches (oil and cracks) and the pit lane: the oil test's full-size window and reach, the pool of
// fifty, one pit stop per two seconds, and the pit-lane triggers.
#include <gtest/gtest.h>

#include <algorithm>

#include "SpawnerScene.h"
#include "engine/render/MeshRenderer.h"
#include "game/spawning/PitBoxDespawn.h"
#include "game/spawning/PitPoints.h"
#include "game/spawning/PitTrigger.h"
#include "game/spawning/WhooshEffect.h"
#include "support/RunEventListening.h"

namespace ovalon::test {
namespace {

using GM = GameplayManager;

class HazardsTest : public SpawnerScene {
 protected:
  // The half-size of a patch from its mesh.
  static float HalfSize(const DecalData& decal) {
    float s = 0;
    for (const Vector3& v : decal.mesh->vertices()) s = std::max(s, v.x);
    return s;
  }
  // Moves the player's car, standing, to a point on the ground.
  void MoveCarTo(Vector3 point) {
    point.y = 0.0f;
    auto* body = car->GetComponent<Rigidbody>();
    car->transform()->SetPosition(point);
    body->SetPosition(point);
    body->SetVelocity(Vector3::zero());
  }
  // A trigger box on the ground.
  // Built inactive and switched on once `setUp` has run on the component, as a scene builds it.
  template <class T, class F>
  T* Zone(const std::string& name, Vector3 at, F setUp) {
    GameObject* zone = Object(name);
    zone->SetActive(false);
    zone->transform()->SetPosition(at);
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({6, 2, 6});
    box->SetTrigger(true);
    T* component = zone->AddComponent<T>();
    setUp(*component);
    zone->SetActive(true);
    return component;
  }
  template <class T>
  T* Zone(const std::string& name, Vector3 at) {
    GameObject* zone = Object(name);
    zone->transform()->SetPosition(at);
    auto* box = zone->AddComponent<BoxCollider>();
    box->SetSize({6, 2, 6});
    box->SetTrigger(true);
    return zone->AddComponent<T>();
  }
};

TEST_F(HazardsTest, OilCountsOnlyWhileFullSizedAndWithinReachOfItsCentre) {
  // The cars ask the patches.
  EXPECT_EQ(CarPhysics::oilQuery.get(), decals);
  const Vector3 at{158, 0.3f, 12};
  ASSERT_TRUE(decals->SpawnDecal(at, DecalTypes::Oil));
  ASSERT_TRUE(decals->SpawnDecal(at + Vector3{20, 0, 0}, DecalTypes::Cracks));
  const DecalData* oil = nullptr;
  for (const DecalData& d : decals->UsedDecals())
    if (d.decalType == DecalTypes::Oil) oil = &d;
  ASSERT_NE(oil, nullptr);
  const Vector3 centre = oil->transform->position();
  EXPECT_NEAR(centre.y, GroundDecals::liftAboveGround, 1e-4f);  // on the road under the point
  EXPECT_EQ(oil->decalObject->name, "Oil");

  struct Case {
    int frames;  // since it was laid, 0.02 s each
    bool full;
    float halfSize;
  };
  const Case cases[] = {{5, false, 1.25f}, {15, true, 2.5f}, {135, true, 2.5f}, {145, false, 1.25f}};
  int elapsed = 0;
  for (const Case& c : cases) {
    Frames(c.frames - elapsed);
    elapsed = c.frames;
    const DecalData* patch = nullptr;
    for (const DecalData& d : decals->UsedDecals())
      if (d.decalType == DecalTypes::Oil) patch = &d;
    ASSERT_NE(patch, nullptr);
    EXPECT_NEAR(HalfSize(*patch), c.halfSize, 0.01f) << c.frames;
    EXPECT_EQ(decals->InOilSpill(centre), c.full) << c.frames;
    EXPECT_EQ(decals->InOilSpill(centre + Vector3{1.4f, 0, 0}), c.full) << c.frames;
    EXPECT_FALSE(decals->InOilSpill(centre + Vector3{1.5f, 0, 0})) << c.frames;
    EXPECT_FALSE(decals->InOilSpill(centre + Vector3{0, 0, -1.5f})) << c.frames;
  }
  // Cracks never make a car slide.
  EXPECT_FALSE(decals->InOilSpill(at + Vector3{20, -0.3f, 0}));
  // Gone after three seconds.
  Frames(150 - elapsed + 1);
  EXPECT_TRUE(decals->UsedDecals().empty());
  EXPECT_EQ(decals->UnusedDecals().size(), static_cast<size_t>(GroundDecals::DecalLimit));
  EXPECT_FALSE(decals->InOilSpill(centre));
}

TEST_F(HazardsTest, FiftyPatchesAtMostAndNoneWithoutGround) {
  for (int i = 0; i < GroundDecals::DecalLimit; ++i)
    EXPECT_TRUE(decals->SpawnDecal(Vector3{static_cast<float>(i) * 3.0f - 75.0f, 0.5f, 110}, i % 2)) << i;
  EXPECT_FALSE(decals->SpawnDecal(Vector3{0, 0.5f, 110}, DecalTypes::Oil));
  EXPECT_EQ(decals->UsedDecals().size(), 50u);
  decals->PoolAllDecals();
  EXPECT_TRUE(decals->UsedDecals().empty());
  for (const DecalData& d : decals->UnusedDecals()) EXPECT_FALSE(d.decalObject->activeSelf());
  // No road within 5 m below the point (raised by 1 m): nothing is laid.
  EXPECT_FALSE(decals->SpawnDecal(Vector3{1000, 0, 0}, DecalTypes::Oil));
  EXPECT_FALSE(decals->SpawnDecal(Vector3{0, 4.5f, 110}, DecalTypes::Oil));
  EXPECT_TRUE(decals->SpawnDecal(Vector3{0, 3.5f, 110}, DecalTypes::Oil));
  // A second road (the other track surface) takes patches while it is the one shown.
  GameObject* dirt = Object("dirt road");
  dirt->transform()->SetPosition({1000, -0.5f, 0});
  auto* road = dirt->AddComponent<BoxCollider>();
  road->SetSize({20, 1, 20});
  decals->OtherGroundColliders.push_back(road);
  EXPECT_TRUE(decals->SpawnDecal(Vector3{1000, 0, 0}, DecalTypes::Oil));
  dirt->SetActive(false);
  EXPECT_FALSE(decals->SpawnDecal(Vector3{1000, 0, 0}, DecalTypes::Oil));
}

TEST_F(HazardsTest, OnePitStopEveryTwoSeconds) {
  EventCounter events;
  ListenToRunEvents(&events);
  RunState::SetState(GM::GameState::Playing);
  const Vector3 zoneAt{0, 1, 0};
  auto* pits = Zone<PitPoints>("Pit stop", zoneAt);
  const Vector3 road = car->transform()->position();
  struct Visit {
    double at;  // seconds after the first
    int stops;  // counted after it
  };
  const Visit visits[] = {{0.0, 1}, {1.0, 1}, {1.9, 1}, {2.2, 2}};
  double now = 0;
  for (const Visit& v : visits) {
    Seconds(v.at - now);
    MoveCarTo(zoneAt);
    Frames(2);
    MoveCarTo(road);
    Frames(2);
    now = v.at + 0.08;
    EXPECT_EQ(events.Count("pit_stop"), v.stops) << v.at;
  }
  EXPECT_FALSE(pits->canPit);
  // Racers driving through score nothing.
  RacerController* racer = spawner->SpawnRacerAtTheta(0.5f, 10.0f);
  Seconds(2.1);
  auto* body = racer->GetComponent<Rigidbody>();
  racer->transform()->SetPosition(zoneAt);
  body->SetPosition(zoneAt);
  Frames(2);
  EXPECT_EQ(events.Count("pit_stop"), 2);
  EXPECT_TRUE(pits->canPit);
}

TEST_F(HazardsTest, PitLaneTriggersSendRacersIntoAndOutOfThePits) {
  RunState::SetState(GM::GameState::Playing);
  const Vector3 entranceAt{0, 1, 40}, exitAt{0, 1, -40};
  Zone<PitTrigger>("Pit entrance", entranceAt)->TriggerType = PitTriggerType::Entrance;
  Zone<PitTrigger>("Pit exit", exitAt)->TriggerType = PitTriggerType::Exit;
  RacerController* racer = spawner->SpawnRacerAtTheta(1.0f, 18.0f);
  ASSERT_NE(racer, nullptr);
  auto* body = racer->GetComponent<Rigidbody>();
  auto teleport = [&](Vector3 at) {
    racer->transform()->SetPosition(at);
    body->SetPosition(at);
    Frames(2);
  };
  ObstacleSpawner::noDespawning = true;  // the test moves it about the infield
  teleport(entranceAt);
  EXPECT_FLOAT_EQ(racer->XRadius, track->pitLaneXRadius);
  EXPECT_FLOAT_EQ(racer->ZRadius, track->pitLaneZRadius);
  // A pit-lane speed: the player's speed x [0.2, 0.6] plus a speed offset.
  const float speed = racer->m_carPhysics->speed;
  EXPECT_GE(speed, player->speed() * 0.2f + spawner->minSpeedVariance);
  EXPECT_LE(speed, player->speed() * 0.6f + spawner->maxSpeedVariance);
  // Out again onto the inner half of the track, once it counts as in the pits.
  racer->SetTheta(1.0f, track->pitLaneXRadius, track->pitLaneZRadius, false);
  ASSERT_TRUE(racer->inPits);
  teleport(exitAt);
  const float width = (racer->XRadius - track->minXRadius) / (track->maxXRadius - track->minXRadius);
  EXPECT_GE(width, 0.0f);
  EXPECT_LE(width, 0.5f);
}

TEST_F(HazardsTest, PitBoxesOnlyCastShadowsWhileTheCarTurnsItsSideToThem) {
  GameObject* boxes = Object("Pit boxes");
  auto* shown = Object("box", boxes->transform())->AddComponent<MeshRenderer>();
  GameObject* spare = Object("spare", boxes->transform());
  auto* hidden = spare->AddComponent<MeshRenderer>();
  spare->SetActive(false);  // collected all the same
  GameObject* holder = Object("Pit box view");
  holder->SetActive(false);
  auto* despawn = holder->AddComponent<PitBoxDespawn>();
  despawn->pitBoxes = boxes;
  holder->SetActive(true);
  ASSERT_EQ(despawn->meshRenderers.size(), 2u);
  struct Case {
    float carYaw;  // degrees; the component looks along +z
    ShadowCastingMode mode;
  };
  // The car's right points along +z at -90 degrees (dot 1), along +x at 0 (dot 0).
  for (const Case& c : {Case{-90, ShadowCastingMode::ShadowsOnly}, Case{0, ShadowCastingMode::On},
                        Case{-60, ShadowCastingMode::ShadowsOnly}, Case{-45, ShadowCastingMode::On}}) {
    car->transform()->SetRotation(Quaternion::Euler(0, c.carYaw, 0));
    Frames(1);
    EXPECT_EQ(shown->shadowCastingMode, c.mode) << c.carYaw;
    EXPECT_EQ(hidden->shadowCastingMode, c.mode) << c.carYaw;
  }
  car->transform()->SetRotation(Quaternion::Euler(0, -90, 0));
  Frames(1);
  despawn->SetEnabled(false);
  EXPECT_EQ(shown->shadowCastingMode, ShadowCastingMode::On);
  EXPECT_EQ(hidden->shadowCastingMode, ShadowCastingMode::On);
}

TEST_F(HazardsTest, ARacerRushingPastShakesTheTargetThatSettlesBack) {
  RunState::SetState(GM::GameState::Playing);
  GameObject* sign = Object("Sign");
  sign->transform()->SetPosition({0, 2, 0});
  auto* whoosh = Zone<WhooshEffect>("Whoosh", {0, 1, 60}, [&](WhooshEffect& w) { w.shakeTarget = sign->transform(); });
  Frames(1);
  // The player's car is no racer.
  MoveCarTo({0, 0, 60});
  Frames(2);
  EXPECT_FLOAT_EQ(whoosh->shakeAmount, 0.0f);
  MoveCarTo(TrackManager::Evaluate(1.0f, track->avgXRadius, track->avgZRadius));
  RacerController* racer = spawner->SpawnRacerAtTheta(0.2f, 10.0f);
  ObstacleSpawner::noDespawning = true;
  auto* body = racer->GetComponent<Rigidbody>();
  racer->transform()->SetPosition({0, 0, 60});
  body->SetPosition({0, 0, 60});
  Frames(2);
  EXPECT_GT(whoosh->shakeAmount, 0.9f);
  Seconds(0.3);
  EXPECT_GT((sign->transform()->localPosition() - Vector3{0, 2, 0}).magnitude(), 0.01f);
  Seconds(2.0);
  EXPECT_FLOAT_EQ(whoosh->shakeAmount, 0.0f);
  EXPECT_NEAR(sign->transform()->localPosition().y, 2.0f, 1e-3f);
  // Without a target it switches itself off.
  auto* idle = Zone<WhooshEffect>("Idle whoosh", {0, 1, -60});
  Frames(1);
  EXPECT_FALSE(idle->enabled());
}

}  // namespace
}  // namespace ovalon::test
