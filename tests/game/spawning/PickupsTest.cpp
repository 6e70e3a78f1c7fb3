// The pickups the player's car drives into: powerup boxes (a row at a time, mystery kinds), coins and the
// magnet's reach, crates that pay once and fly off the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "SpawnerScene.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/data/Statistics.h"
#include "game/scoring/ScoreManager.h"
#include "game/spawning/SpecialCollect.h"
#include "support/RunEventListening.h"

namespace ovalon::test {
namespace {

using GM = GameplayManager;

class PickupsTest : public SpawnerScene {
 protected:
  void SetUp() override {
    SpawnerScene::SetUp();
    score = Object("Score")->AddComponent<ScoreManager>();
    GameObject* view = Object("Main Camera");
    view->tag = "MainCamera";
    view->AddComponent<Camera>();
    flying = Object("Flying crates")->AddComponent<SpecialCollect>();
    flying->crateTemplate = [](GameObject& crate) {
      crate.AddComponent<MeshFilter>();
      crate.AddComponent<Animator>();
    };
    GameObject* overlay = Object("Overlay camera");
    flying->camera = overlay->AddComponent<Camera>();
    flying->camera->SetEnabled(false);
    for (SingletonHelper* m : std::initializer_list<SingletonHelper*>{score, flying}) m->SetInstance();
    for (SingletonHelper* m : std::initializer_list<SingletonHelper*>{score, flying}) m->Initialize();
    ListenToRunEvents(&events);
    PowerupReceiver::current.Set(&powerups, scene());
    PlaceCar(p);
    car->GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
    Frames(5);  // the car settles on the ground
  }
  void Play() {
    RunState::SetState(GM::GameState::Playing);
    score->ResetScore();
  }
  // Teleports the player's car, standing, to a point on the ground; the touch comes with the next step.
  void MoveCarTo(Vector3 point) {
    point.y = 0.0f;
    auto* body = car->GetComponent<Rigidbody>();
    car->transform()->SetPosition(point);
    body->SetPosition(point);
    body->SetVelocity(Vector3::zero());
    Frames(2);
  }
  void MoveCarAway() { MoveCarTo(TrackManager::Evaluate(p - 0.2f, track->avgXRadius, track->avgZRadius)); }

  const float p = 1.0f;
  ScoreManager* score = nullptr;
  SpecialCollect* flying = nullptr;
  EventCounter events;
  RecordingPowerups powerups;
};

TEST_F(PickupsTest, ABoxTouchedInARunClearsItsRowAndHandsItsPowerupOn) {
  struct Case {
    const char* what;
    int kind;
    bool playing;
    bool receiver;
  };
  const Case cases[] = {
      {"plain box", 2, true, true},
      {"mystery box", 7, true, true},  // the template's last kind has no pickup sound
      {"outside a run", 2, false, true},
      {"no powerup effects", 5, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spawner->PoolAllPowerups();
    RunState::SetState(GM::GameState::MainMenu);
    if (c.playing) Play();
    const float scoreBefore = score->score;
    powerups.acquired.clear();
    PowerupReceiver::current.Set(c.receiver ? &powerups : nullptr, scene());
    const int randomBefore = Statistics::RandomUsed;
    const int usedBefore = Statistics::PowerupsUsed;
    const int pickupsBefore = events.Count("powerup");
    std::vector<GameObject*> row;
    for (float w : {0.2f, 0.5f, 0.8f}) {
      const Ellipse lane = track->GetEllipse(w);
      row.push_back(spawner->SpawnPowerup(lane.xRadius, lane.zRadius, p + 0.3f));
    }
    const Ellipse mid = track->GetEllipse(0.5f);
    GameObject* otherRow = spawner->SpawnPowerup(mid.xRadius, mid.zRadius, p + 0.6f);
    Powerup* box = row[1]->GetComponent<Powerup>();
    box->SetType(c.kind);

    MoveCarTo(row[1]->transform()->position());
    MoveCarAway();

    EXPECT_TRUE(otherRow->activeSelf());
    for (GameObject* b : row) EXPECT_EQ(b->activeSelf(), !c.playing);
    EXPECT_EQ(events.Count("powerup") - pickupsBefore, c.playing ? 1 : 0);
    if (!c.playing) {
      EXPECT_TRUE(powerups.acquired.empty());
      continue;
    }
    const int type = box->powerupType;
    EXPECT_EQ(Statistics::RandomUsed - randomBefore, c.kind == 7 ? 1 : 0);
    if (c.kind == 7) {
      EXPECT_GE(type, 0);
      EXPECT_LT(type, 7);
    } else {
      EXPECT_EQ(type, c.kind);
    }
    // The burst in the powerup's colour.
    bool burst = false;
    for (ParticleSystem* ps : effects->powerupExplosions())
      burst |= ps->isPlaying() && ps->startColor.r == box->PowerupColors[static_cast<size_t>(type)].r;
    EXPECT_TRUE(burst);
    if (c.receiver) {
      EXPECT_EQ(powerups.acquired, std::vector<int>{type});
      EXPECT_EQ(static_cast<int>(Statistics::PowerupsUsed), usedBefore);  // the powerup manager counts it
    } else {
      // The pickup still scores "Powerup", counts and reaches the sponsors.
      EXPECT_NEAR(score->score - scoreBefore, ScoreManager::PowerupScore, 1.0f);  // and the time score
      EXPECT_EQ(Statistics::PowerupsUsed - usedBefore, 1);
    }
  }
}

TEST_F(PickupsTest, ACoinPaysCashAndPointsUnderTheMultiplier) {
  Play();
  ScoreManager::SetMultiplier(2);
  const Ellipse mid = track->GetEllipse(0.5f);
  spawner->SpawnCoin(p + 0.3f, mid.xRadius, mid.zRadius);
  ASSERT_EQ(spawner->spawnedCoins.size(), 1u);
  GameObject* coin = spawner->spawnedCoins[0].key;
  const float before = score->score;
  MoveCarTo(coin->transform()->position());
  EXPECT_FALSE(coin->activeSelf());
  EXPECT_TRUE(spawner->pooledCoins.contains(coin));
  EXPECT_EQ(score->coins, 2 * Coin::coinValue);
  EXPECT_NEAR(score->score - before, 2 * Coin::scoreValue, 0.5f);  // plus a few frames of time score
}

TEST_F(PickupsTest, TheMagnetPullsCoinsInsideFiftyMetresNearestFastest) {
  struct Case {
    float distance;
    bool magnet;
    float moved;  // in one physics step
  };
  const Case cases[] = {
      {25.0f, true, 150.0f * 0.02f},  // a quarter of the reach squared: 150 units per second
      {10.0f, true, 192.0f * 0.02f},
      {50.0f, true, 0.0f},  // at the edge the pull is nothing
      {51.0f, true, 0.0f},
      {25.0f, false, 0.0f},
  };
  const Ellipse mid = track->GetEllipse(0.5f);
  spawner->SpawnCoin(p + 0.5f, mid.xRadius, mid.zRadius);
  GameObject* coin = spawner->spawnedCoins[0].key;
  auto* body = coin->GetComponent<Rigidbody>();
  Frames(1);  // a newly active coin starts in its first frame
  for (const Case& c : cases) {
    powerups.magnet = c.magnet;
    const Vector3 carAt = car->transform()->position();
    const Vector3 start = carAt + Vector3{0, 0, c.distance};
    coin->transform()->SetPosition(start);
    body->SetPosition(start);
    Frames(1);
    const Vector3 now = coin->transform()->position();
    EXPECT_NEAR((now - start).magnitude(), c.moved, 1e-3f) << c.distance;
    if (c.moved > 0) {
      EXPECT_LT((now - carAt).magnitude(), c.distance);
    }
  }
  EXPECT_FLOAT_EQ(Coin::MagnetSpeed(0.0f), Coin::maxMovementSpeed);
}

TEST_F(PickupsTest, ACratePaysOnceAndFliesOffTheScreen) {
  Play();
  // A crate that is not the spawner's stays on the track after its touch: a second touch must not pay.
  GameObject* crate = Instantiate(CrateTemplate);
  const Vector3 at = TrackManager::Evaluate(p + 0.3f, track->avgXRadius, track->avgZRadius) + Vector3{0, 0.75f, 0};
  crate->transform()->SetPosition(at);
  crate->GetComponent<Rigidbody>()->SetPosition(at);
  Frames(2);
  const float before = score->score;
  for (int touch = 0; touch < 2; ++touch) {
    MoveCarTo(crate->transform()->position() + Vector3{1.5f, 0, 0});
    MoveCarAway();
    crate->transform()->SetPosition(at);
    crate->GetComponent<Rigidbody>()->SetPosition(at);
    crate->GetComponent<Rigidbody>()->SetVelocity(Vector3::zero());
  }
  EXPECT_TRUE(crate->GetComponent<Crate>()->collected);
  EXPECT_EQ(score->crates[CrateIndex(CrateType::Rookie)], 1);
  EXPECT_EQ(events.Count("crate"), 1);
  EXPECT_NEAR(score->score - before, ScoreManager::CrateScore, 1.0f);
  EXPECT_EQ(flying->activeCount(), 1);
  EXPECT_TRUE(flying->camera->enabled());
  Seconds(SpecialCollect::CRATE_ANIMATION_LENGTH);
  EXPECT_EQ(flying->activeCount(), 0);
  EXPECT_FALSE(flying->camera->enabled());

  // One of the spawner's crates goes back to the pool, and comes out again unpaid.
  for (int i = 0; i < 20 && spawner->spawnedCrates.empty(); ++i) spawner->SpawnCrate();
  ASSERT_EQ(spawner->spawnedCrates.size(), 1u);
  Transform* spawned = spawner->spawnedCrates[0];
  Seconds(1.5);  // it drops onto the road
  MoveCarTo(spawned->position() + Vector3{1.5f, 0, 0});
  EXPECT_FALSE(spawned->gameObject()->activeSelf());
  EXPECT_TRUE(spawner->pooledCrates.contains(spawned->gameObject()));
  EXPECT_EQ(score->crates[CrateIndex(CrateType::Rookie)], 2);
  for (int i = 0; i < ObstacleSpawner::instance->CrateCount && !spawned->gameObject()->activeSelf(); ++i)
    spawner->SpawnCrate();
  ASSERT_TRUE(spawned->gameObject()->activeSelf());
  EXPECT_FALSE(spawned->GetComponent<Crate>()->collected);
}

}  // namespace
}  // namespace ovalon::test
