// Static meshes filed in a grid (a wall round the whole track asked about a car-sized box), and boxes held
// up by flat ground outside Bullet's solver: on their own, with friction, and touching another body (then
// solved by Bullet together with their ground contacts); friction and bounciness by one rule in both solvers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/physics/internal/GridMeshShape.h"
#include "engine/physics/internal/PhysicsSystem.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace ovalon::test {
namespace {

// Asking the grid for the triangles in a box gives every triangle whose bounds meet the box, once, with
// its number in the mesh: an elliptical wall of tall quads (as round the oval), boxes of every size
// anywhere over and beyond it.
TEST(GridMeshShape, ReportsEveryTriangleMeetingTheBoxOnce) {
  std::vector<btScalar> xyz;
  std::vector<int> indices;
  const int segments = 96;
  for (int i = 0; i < segments; ++i) {
    const float a = 2 * Mathf::PI * static_cast<float>(i) / segments;
    for (float y : {0.0f, 3.0f}) xyz.insert(xyz.end(), {90 * std::cos(a), y, 55 * std::sin(a)});
  }
  for (int i = 0; i < segments; ++i) {
    const int a = 2 * i, b = a + 1, c = 2 * ((i + 1) % segments), d = c + 1;
    indices.insert(indices.end(), {a, c, b, b, c, d});
  }
  btTriangleIndexVertexArray mesh(static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                                  static_cast<int>(xyz.size() / 3), xyz.data(), 3 * sizeof(btScalar));
  const physics::GridMeshShape shape(&mesh, xyz, indices);
  EXPECT_GT(shape.columns() * shape.rows(), 16) << "a grid, not one cell";

  struct Seen : btTriangleCallback {
    std::vector<int> indices;
    std::vector<std::pair<btVector3, btVector3>> bounds;
    void processTriangle(btVector3* t, int part, int index) override {
      EXPECT_EQ(part, 0);
      indices.push_back(index);
      bounds.push_back({t[0], t[0]});
      for (int k = 1; k < 3; ++k) {
        bounds.back().first.setMin(t[k]);
        bounds.back().second.setMax(t[k]);
      }
    }
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> at(-110, 110), size(0.1f, 30), height(-2, 5);
  int nonEmpty = 0;
  for (int q = 0; q < 2000; ++q) {
    const btVector3 lo(at(rng), height(rng), at(rng) * 0.6f);
    const btVector3 hi = lo + btVector3(size(rng), size(rng) * 0.2f, size(rng));
    std::set<int> expected;
    for (size_t t = 0; t < indices.size() / 3; ++t) {
      btVector3 tlo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), thi = -tlo;
      for (int k = 0; k < 3; ++k) {
        const btScalar* v = &xyz[3 * static_cast<size_t>(indices[3 * t + static_cast<size_t>(k)])];
        tlo.setMin(btVector3(v[0], v[1], v[2]));
        thi.setMax(btVector3(v[0], v[1], v[2]));
      }
      if (tlo.x() <= hi.x() && thi.x() >= lo.x() && tlo.y() <= hi.y() && thi.y() >= lo.y() && tlo.z() <= hi.z() &&
          thi.z() >= lo.z())
        expected.insert(static_cast<int>(t));
    }
    Seen seen;
    shape.processAllTriangles(&seen, lo, hi);
    std::vector<int> sorted = seen.indices;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "query " << q << " twice";
    EXPECT_EQ(std::set<int>(sorted.begin(), sorted.end()), expected) << "query " << q;
    nonEmpty += !expected.empty();
  }
  EXPECT_GT(nonEmpty, 200);
  EXPECT_LT(nonEmpty, 1800);
}

// The grid mesh's bounds in a pose are Bullet's own for the same mesh, bit for bit, however the poses follow
// one another (asked again in the same pose, in a new one, back in an old one).
TEST(GridMeshShape, BoundsAreBulletsOwnInEveryPose) {
  std::vector<btScalar> xyz{0, 0, 0, 4, 0, 0, 0, 1, 3, 4, 2, 3};
  std::vector<int> indices{0, 1, 2, 1, 3, 2};
  btTriangleIndexVertexArray mesh(2, indices.data(), 3 * sizeof(int), 4, xyz.data(), 3 * sizeof(btScalar));
  const physics::GridMeshShape shape(&mesh, xyz, indices);
  const btBvhTriangleMeshShape plain(&mesh, true);
  const btTransform still(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(5, -1, 2));
  const btTransform moved(btQuaternion(btVector3(1, 0, 1).normalized(), 1.1f), btVector3(-3, 7, 0.5f));
  const btTransform nudged(still.getBasis(), still.getOrigin() + btVector3(0, 1e-6f, 0));
  const btTransform* asks[] = {&still, &still, &moved, &still, &nudged, &moved, &moved};
  for (size_t k = 0; k < std::size(asks); ++k) {
    btVector3 lo, hi, plainLo, plainHi;
    shape.getAabb(*asks[k], lo, hi);
    plain.getAabb(*asks[k], plainLo, plainHi);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(lo[a], plainLo[a]) << "ask " << k << " axis " << a;
      EXPECT_EQ(hi[a], plainHi[a]) << "ask " << k << " axis " << a;
    }
  }
}

const physics::GroundSupport& Support() { return PhysicsSystem::Get().world()->groundSupport(); }

size_t SupportedCorners(const GameObject* box) {
  size_t n = 0;
  for (const physics::GroundContact& c : Support().contacts())
    n += physics::ColliderOf(c.body, c.child) == box->GetComponent<Collider>();
  return n;
}

// A box on its own rests on its four corners, held by the ground support, level and still; two boxes
// stacked beside it are solved by Bullet with their ground contacts (the bottom one touches the top one)
// and stand level at their heights too.
TEST_F(PhysicsTest, ABoxAloneIsHeldByTheGroundAndAStackIsSolvedWhole) {
  Ground(0, 20, 2);
  GameObject* alone = Box("alone", {-5, 0.6f, 0}, {2, 1, 4});
  GameObject* bottom = Box("bottom", {5, 0.55f, 0}, {2, 1, 2});
  GameObject* top = Box("top", {5, 1.6f, 0}, {1.5f, 1, 1.5f}, 3);
  auto* log = alone->AddComponent<ContactLog>();
  Steps(100);
  EXPECT_EQ(SupportedCorners(alone), 4u);
  EXPECT_EQ(SupportedCorners(bottom), 0u) << "touching the top box: left to Bullet";
  EXPECT_NEAR(alone->transform()->position().y, 0.5f, 0.01f);
  EXPECT_NEAR(bottom->transform()->position().y, 0.5f, 0.01f);
  EXPECT_NEAR(top->transform()->position().y, 1.5f, 0.02f);
  for (const GameObject* box : {alone, bottom, top}) {
    EXPECT_GT(box->transform()->up().y, 0.9999f) << box->name;
    EXPECT_LT(box->GetComponent<Rigidbody>()->velocity().magnitude(), 0.02f) << box->name;
  }
  ASSERT_EQ(log->Count(ContactLog::Kind::Enter), 1);
  EXPECT_EQ(log->Count(ContactLog::Kind::Exit), 0);
  EXPECT_EQ(log->First(ContactLog::Kind::Enter)->contacts.size(), 4u);
}

// Friction in the ground's plane: a box pushed over rough flat ground stops where mu g says it should,
// going straight; on frictionless ground it keeps its speed.
TEST_F(PhysicsTest, GroundFrictionStopsASlidingBoxWhereMuGSays) {
  for (float mu : {0.0f, 0.5f}) {
    SCOPED_TRACE(mu);
    Reset();
    Ground(0, 40, 4)->GetComponent<Collider>()->SetFriction(mu);
    GameObject* box = Box("slider", {-20, 0.5f, 0}, {1, 1, 1});
    box->GetComponent<Collider>()->SetFriction(mu);
    Steps(10);
    box->GetComponent<Rigidbody>()->SetVelocity({6, 0, 0});
    Steps(100);
    const Vector3 p = box->transform()->position();
    if (mu == 0) {
      EXPECT_NEAR(box->GetComponent<Rigidbody>()->velocity().x, 6, 0.01f);
    } else {
      EXPECT_NEAR(p.x + 20, 36.0f / (2 * mu * 9.81f), 0.3f);  // v^2 / (2 mu g) = 3.67 m
      EXPECT_LT(box->GetComponent<Rigidbody>()->velocity().magnitude(), 0.01f);
    }
    EXPECT_NEAR(p.z, 0, 1e-3f);
    EXPECT_GT(box->transform()->up().y, 0.999f);
  }
}

// A contact's friction and bounciness are the average of both sides', whoever solves it: the ground support
// (a flat mesh) or Bullet's solver (a static box as the floor). A box of friction 0.8 pushed over a floor of
// 0.2 stops where mu = 0.5 says (Bullet's own product, 0.16, would carry it three times as far); a box of
// bounciness 1 dropped on a floor of 0 comes back up with half its speed (the product, 0, not at all).
TEST_F(PhysicsTest, FrictionAndBouncinessAreTheAverageOfBothSidesOnEitherSolver) {
  for (bool flat : {true, false}) {
    SCOPED_TRACE(flat ? "flat mesh" : "static box");
    const auto floor = [&] {
      GameObject* go = flat ? Ground(0, 40, 4) : Box("floor", {0, -0.5f, 0}, {80, 1, 80}, 0);
      go->GetComponent<Collider>()->SetFriction(0.2f);
      go->GetComponent<Collider>()->SetBounciness(0);
    };
    Reset();
    floor();
    GameObject* slider = Box("slider", {-20, 0.5f, 0}, {1, 1, 1});
    slider->GetComponent<Collider>()->SetFriction(0.8f);
    Steps(10);
    slider->GetComponent<Rigidbody>()->SetVelocity({6, 0, 0});
    Steps(150);
    EXPECT_NEAR(slider->transform()->position().x + 20, 36.0f / (2 * 0.5f * 9.81f), 0.4f);  // v^2 / (2 mu g)
    EXPECT_LT(slider->GetComponent<Rigidbody>()->velocity().magnitude(), 0.01f);

    Reset();
    floor();
    const float drop = 2.0f;  // metres the box falls before it lands
    GameObject* ball = Box("bouncer", {0, 0.5f + drop, 0}, {1, 1, 1});
    ball->GetComponent<Collider>()->SetBounciness(1);
    float landing = 0, rebound = 0;
    for (int i = 0; i < 150; ++i) {
      const float before = ball->GetComponent<Rigidbody>()->velocity().y;
      Steps(1);
      const float after = ball->GetComponent<Rigidbody>()->velocity().y;
      if (before < 0 && after > 0 && landing == 0) {
        landing = -before;
        rebound = after;
      }
    }
    ASSERT_GT(landing, 5.0f);  // sqrt(2 g drop) = 6.3 m/s
    EXPECT_NEAR(rebound / landing, 0.5f, 0.1f);
  }
}

}  // namespace
}  // namespace ovalon::test
