// Ray casts: layer masks, triggers, distance limits, rays starting inside a shape, the single-collider form,
// and shapes following their transform's scale.
#include "PhysicsTestSupport.h"

#include <cmath>

namespace ovalon::test {
namespace {

constexpr int kCrates = 8;

struct RayCase {
  const char* what;
  Vector3 origin;
  int mask;
  float maxDistance;
  QueryTriggerInteraction triggers;
  const char* expectHit;  // object name, or null for no hit
  float distance;
};

class RayMasks : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

// Ground (layer 0) at y = 0; a crate (layer 8) of height 1 resting on it at x = 0; a trigger slab at y = 4
// over both; a crate on the ignore-raycast layer at x = 5.
TEST_P(RayMasks, ClosestHitHonoursMaskTriggersAndDistance) {
  const RayCase& c = GetParam();
  Ground();
  Box("crate", {0, 0.5f, 0}, {1, 1, 1}, 0)->layer = kCrates;
  GameObject* slab = Box("slab", {0, 4, 0}, {20, 0.5f, 20}, 0);
  slab->GetComponent<Collider>()->SetTrigger(true);
  Box("hidden", {5, 0.5f, 0}, {1, 1, 1}, 0)->layer = 2;

  RaycastHit hit;
  bool found = Physics::Raycast(c.origin, Vector3::down(), hit, c.maxDistance, c.mask, c.triggers);
  ASSERT_EQ(found, c.expectHit != nullptr) << c.what;
  if (!found) return;
  EXPECT_EQ(hit.collider->gameObject()->name, c.expectHit) << c.what;
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.what;
  EXPECT_NEAR(hit.point.y, c.origin.y - c.distance, 1e-3f) << c.what;
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f) << c.what;
  EXPECT_EQ(hit.transform(), hit.collider->transform()) << c.what;
}

using Q = QueryTriggerInteraction;
INSTANTIATE_TEST_SUITE_P(
    Cases, RayMasks,
    ::testing::Values(
        RayCase{"default mask sees the crate", {0, 10, 0}, Physics::DefaultRaycastLayers, Physics::Infinity,
                Q::UseGlobal, "crate", 9},
        RayCase{"crate layer masked out", {0, 10, 0}, ~(1 << kCrates), Physics::Infinity, Q::UseGlobal, "ground", 10},
        RayCase{"only an empty layer", {0, 10, 0}, 1 << 9, Physics::Infinity, Q::UseGlobal, nullptr, 0},
        RayCase{"triggers on request", {0, 10, 0}, Physics::AllLayers, Physics::Infinity, Q::Collide, "slab", 5.75f},
        RayCase{"too short to reach", {0, 10, 0}, Physics::AllLayers, 8.9f, Q::Ignore, nullptr, 0},
        RayCase{"starting inside the crate", {0, 0.7f, 0}, Physics::AllLayers, 5, Q::Ignore, "ground", 0.7f},
        RayCase{"ignore-raycast layer skipped by default", {5, 10, 0}, Physics::DefaultRaycastLayers, 20,
                Q::UseGlobal, "ground", 10},
        RayCase{"ignore-raycast layer hit with all layers", {5, 10, 0}, Physics::AllLayers, 20, Q::UseGlobal,
                "hidden", 9}));

// A ray whose mask takes in only flat ground skips the rest of the world, but not once a solid object has
// been put on one of its layers, even with no physics step in between.
TEST_F(PhysicsTest, AGroundProbeSeesALayerChangeAtOnce) {
  Ground();
  GameObject* crate = Box("crate", {0, 0.5f, 0}, {1, 1, 1}, 0);
  crate->layer = kCrates;
  Steps(1);
  const auto probe = [] {
    RaycastHit hit;
    return Physics::Raycast({0, 10, 0}, Vector3::down(), hit, 20, 1 << 0) ? hit.collider->gameObject()->name
                                                                           : std::string("nothing");
  };
  EXPECT_EQ(probe(), "ground");
  crate->layer = 0;
  EXPECT_EQ(probe(), "crate");
  crate->layer = kCrates;
  EXPECT_EQ(probe(), "ground");
  Box("lid", {0, 1.5f, 0}, {1, 1, 1}, 0);  // on layer 0 from the start
  EXPECT_EQ(probe(), "lid");
}

TEST_F(PhysicsTest, RaycastAllListsEveryHitNearestFirst) {
  Ground();
  Box("low", {0, 0.5f, 0}, {1, 1, 1}, 0);
  Box("high", {0, 3, 0}, {1, 1, 1}, 0);
  std::vector<RaycastHit> hits;
  ASSERT_EQ(Physics::RaycastAll({0, 10, 0}, Vector3::down(), hits), 3);
  EXPECT_EQ(hits[0].collider->gameObject()->name, "high");
  EXPECT_EQ(hits[1].collider->gameObject()->name, "low");
  EXPECT_EQ(hits[2].collider->gameObject()->name, "ground");
  EXPECT_NEAR(hits[0].distance, 6.5f, 1e-3f);
}

TEST_F(PhysicsTest, SingleColliderRaycastSeesOnlyThatCollider) {
  GameObject* ground = Ground();
  GameObject* crate = Box("crate", {0, 0.5f, 0}, {1, 1, 1}, 0);
  auto* sphereObject = Make("ball", {4, 2, 0});
  auto* ball = sphereObject->AddComponent<SphereCollider>();
  ball->SetRadius(0.75f);
  RaycastHit hit;

  // Through the crate towards the ground: the ground's own cast passes the crate by.
  ASSERT_TRUE(ground->GetComponent<Collider>()->Raycast(Ray({0, 5, 0}, Vector3::down()), hit, 100));
  EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
  EXPECT_NEAR(hit.distance, 5, 1e-3f);

  // The crate from the side.
  ASSERT_TRUE(crate->GetComponent<Collider>()->Raycast(Ray({-5, 0.5f, 0.2f}, Vector3::right()), hit, 100));
  EXPECT_NEAR(hit.point.x, -0.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-4f);

  // The sphere: hit on its surface, missed beside it, out of reach, and nothing once disabled.
  ASSERT_TRUE(ball->Raycast(Ray({4, 10, 0}, Vector3::down()), hit, 100));
  EXPECT_NEAR(hit.point.y, 2.75f, 1e-3f);
  EXPECT_FALSE(ball->Raycast(Ray({5, 10, 0}, Vector3::down()), hit, 100));
  EXPECT_FALSE(ball->Raycast(Ray({4, 10, 0}, Vector3::down()), hit, 7));
  ball->SetEnabled(false);
  EXPECT_FALSE(ball->Raycast(Ray({4, 10, 0}, Vector3::down()), hit, 100));
  // Disabled colliders are out of world queries too.
  EXPECT_FALSE(Physics::Raycast({4, 10, 0}, Vector3::down(), hit, 9));
}

TEST_F(PhysicsTest, TransformScaleScalesTheShapes) {
  GameObject* crate = Box("crate", {0, 0, 0}, {1, 1, 1}, 0);
  GameObject* ball = Make("ball", {0, 0, 10});
  ball->AddComponent<SphereCollider>()->SetCenter({0, 0, 1});
  // A body made of a child box: the shrink powerup scales the car's root.
  GameObject* car = Make("car", {0, 0, 20});
  car->AddComponent<Rigidbody>()->SetUseGravity(false);
  Make("shell", {1, 0, 0}, car)->AddComponent<BoxCollider>();
  Physics::SyncTransforms();

  struct Probe {
    Vector3 origin;
    float before, after;  // hit distance along -x at scale 1 and after scaling
  };
  // The crate scales to (3, 1, 1): its face moves from x = 0.5 to 1.5. The ball scales to (1, 0.5, 2): its
  // radius by the largest axis (0.5 -> 1), its centre offset by z (z = 11 -> 12). The car scales to 0.4:
  // its shell (centre x = 1 -> 0.4, half size 0.5 -> 0.2) ends at x = 0.6.
  const Probe probes[] = {{{10, 0, 0}, 9.5f, 8.5f},
                          {{10, 0, 11.2f}, 10 - std::sqrt(0.25f - 0.04f), 9.4f},
                          {{10, 0, 12.5f}, -1, 10 - std::sqrt(0.75f)},
                          {{10, 0, 20}, 8.5f, 9.4f}};
  RaycastHit hit;
  for (const Probe& p : probes) {
    bool found = Physics::Raycast(p.origin, Vector3::left(), hit, 50);
    EXPECT_EQ(found, p.before >= 0) << p.origin.z;
    if (found && p.before >= 0) {
      EXPECT_NEAR(hit.distance, p.before, 1e-3f) << p.origin.z;
    }
  }
  crate->transform()->SetLocalScale({3, 1, 1});
  ball->transform()->SetLocalScale({1, 0.5f, 2});
  car->transform()->SetLocalScale({0.4f, 0.4f, 0.4f});
  Physics::SyncTransforms();
  for (const Probe& p : probes) {
    bool found = Physics::Raycast(p.origin, Vector3::left(), hit, 50);
    EXPECT_EQ(found, p.after >= 0) << p.origin.z;
    if (found && p.after >= 0) {
      EXPECT_NEAR(hit.distance, p.after, 1e-3f) << p.origin.z;
    }
  }
  // The scaled body moves on: the shape stays scaled.
  Steps(3);
  ASSERT_TRUE(Physics::Raycast({10, 0, 20}, Vector3::left(), hit, 50));
  EXPECT_NEAR(hit.distance, 9.4f, 1e-3f);
}

}  // namespace
}  // namespace ovalon::test
