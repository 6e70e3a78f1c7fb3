// What a car takes from its body and from the run: the centre of mass measured on the body's collision
// mesh (also for a body built under a car that is not live yet, and for a body sitting offset in the car),
// and the target speed following the score's run timer.
#include "CarTestScene.h"
#include "engine/core/Log.h"
#include "game/scoring/ScoreManager.h"
#include "support/ModeTuning.h"

namespace ovalon::test {
namespace {

class CarSetupTest : public CarTestScene {
 protected:
  // A collision mesh on the body like the game's bodies carry: a box-shaped hull from `bottom` to `top`
  // (body frame), disabled, measured only.
  static void AddCollisionMesh(CarPhysics* car, float bottom, float top) {
    GameObject* body = car->m_carBody->gameObject();
    GameObject* hull = scene()->CreateGameObject("hull", body->transform());
    std::vector<Vector3> v;
    for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? top : bottom, (i & 4) ? 2.0f : -2.0f});
    const std::vector<int> t = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    auto* mesh = hull->AddComponent<MeshCollider>();
    mesh->SetMesh(v, t);
    mesh->SetConvex(true);
    mesh->SetEnabled(false);
  }
};

// The centre of mass sits a fifth of the way up the collision mesh, in the car's frame, and the mesh is
// left disabled: on a live car at once, on a car built inactive (a pooled racer) once it is live, and for a
// body raised inside its car.
TEST_F(CarSetupTest, TheCentreOfMassSitsAFifthOfTheWayUpTheBody) {
  const struct Case {
    const char* what;
    bool startInactive;
    float bodyRaise;
  } cases[] = {{"live car", false, 0}, {"car built inactive", true, 0}, {"body raised in the car", false, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    LogCapture log;
    Ground();
    CarPhysics* car = Car("car", {0, 0.05f, 0});
    if (c.startInactive) car->gameObject()->SetActive(false);
    AddCollisionMesh(car, 0.2f, 1.45f);
    car->m_carBody->transform()->SetLocalPosition({0, c.bodyRaise, 0});
    car->ApplyCarBody();
    if (c.startInactive) {
      Steps(1);
      car->gameObject()->SetActive(true);
    }
    Steps(2);
    const float expected = c.bodyRaise + 0.2f + 0.2f * (1.45f - 0.2f);
    // (The casts meet the mesh's convex shape, which keeps a centimetre's margin round it.)
    EXPECT_NEAR(car->attachedRigidbody->centerOfMass().y, expected, 0.01f);
    EXPECT_NEAR(car->attachedRigidbody->centerOfMass().x, 0, 1e-3f);
    EXPECT_FALSE(car->m_carBody->meshCollider->enabled());
    EXPECT_FALSE(log.Contains("cast missed")) << log.text();
  }
}

// With a score manager in the scene the target speed follows its run timer (the controller's own clock
// is only for scenes without one): minimum at the start, halfway at 120 s, maximum from 240 s.
TEST_F(CarSetupTest, TheTargetSpeedFollowsTheScoresRunTimer) {
  CarPhysics* car = Car("player", {});
  auto* controller = car->gameObject()->AddComponent<PlayerController>();
  ModeTuning modes;
  modes.Speeds(GameMode::Ovalon, 20, 40);
  controller->SetInstance();
  auto* score = scene()->CreateGameObject("score")->AddComponent<ScoreManager>();
  score->SetInstance();
  score->Initialize();
  controller->runTime = 500;  // ignored while the score keeps the time
  const struct {
    float timer, speed;
  } cases[] = {{0, 20}, {60, 25}, {120, 30}, {240, 40}, {900, 40}};
  for (const auto& c : cases) {
    score->timer = c.timer;
    EXPECT_FLOAT_EQ(controller->speed(), c.speed) << c.timer << " s";
  }
  score->timer = 120;
  score->ResetScore();
  EXPECT_FLOAT_EQ(controller->speed(), 20) << "a new run starts slow";
}

}  // namespace
}  // namespace ovalon::test
