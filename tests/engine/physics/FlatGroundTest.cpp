// Static meshes lying in one plane (a flat road) are answered by their plane: boxes rest on them through
// their corners and closest-hit rays meet the plane. These answers must match what the triangles themselves
// say: rays agree with a cast against the mesh's triangles, boxes rest where the mesh is and fall where it
// is not (through a hole, off the edge), in any pose of the mesh.
#include "PhysicsTestSupport.h"
#include "engine/physics/internal/FlatGround.h"

#include <cmath>
#include <random>
#include <vector>

namespace ovalon::test {
namespace {

// A ring of quads between two radii round the object's origin, in its x-z plane; `bump` raises one vertex
// of the outer edge, so that the mesh is no longer flat.
GameObject* Ring(PhysicsTest& t, const char* name, Vector3 position, Quaternion rotation, float bump = 0) {
  GameObject* go = t.Make(name, position);
  go->transform()->SetRotation(rotation);
  const int segments = 24;
  const float inner = 4, outer = 12;
  std::vector<Vector3> v;
  std::vector<int> tris;
  for (int i = 0; i < segments; ++i) {
    const float a = 2 * Mathf::PI * static_cast<float>(i) / segments;
    v.push_back({inner * std::cos(a), 0, inner * std::sin(a)});
    v.push_back({outer * std::cos(a), i == 0 ? bump : 0.0f, outer * std::sin(a)});
  }
  for (int i = 0; i < segments; ++i) {
    const int a = 2 * i, b = a + 1, c = 2 * ((i + 1) % segments), d = c + 1;
    tris.insert(tris.end(), {a, c, b, b, c, d});
  }
  auto* mesh = go->AddComponent<MeshCollider>();
  mesh->SetMesh(std::move(v), std::move(tris));
  mesh->SetFriction(0);
  return go;
}

// The grid that says whether a plane point lies on the mesh gives what testing every triangle gives, for a
// mesh of long thin triangles (a fine ring, whose triangles' boxes cover many cells they never reach) next to
// two big ones (cells wholly inside a triangle), at random points and at vertices and edge midpoints.
TEST(FlatGroundGrid, AnswersAsEveryTriangleWould) {
  std::vector<btScalar> xyz;
  std::vector<int> indices;
  const int segments = 300;
  for (int i = 0; i < segments; ++i) {
    const double a = 2 * 3.14159265358979 * i / segments;
    for (double r : {40.0, 46.0}) xyz.insert(xyz.end(), {btScalar(r * std::cos(a)), 0, btScalar(r * std::sin(a))});
  }
  for (int i = 0; i < segments; ++i) {
    const int a = 2 * i, b = a + 1, c = 2 * ((i + 1) % segments), d = c + 1;
    indices.insert(indices.end(), {a, c, b, b, c, d});
  }
  const int q = static_cast<int>(xyz.size() / 3);
  xyz.insert(xyz.end(), {60, 0, -20, 100, 0, -20, 100, 0, 20, 60, 0, 20});
  indices.insert(indices.end(), {q, q + 1, q + 2, q, q + 2, q + 3});
  const std::unique_ptr<physics::FlatGround> ground = physics::FlatGround::Build(xyz, indices);
  ASSERT_TRUE(ground);

  // On some triangle or its edge (within far less than the grid's edge slack): +1; outside them all by more
  // than that slack: -1; in between: 0.
  const auto oracle = [&](double x, double z) {
    int answer = -1;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      const btScalar* a = &xyz[3 * static_cast<size_t>(indices[t])];
      const btScalar* b = &xyz[3 * static_cast<size_t>(indices[t + 1])];
      const btScalar* c = &xyz[3 * static_cast<size_t>(indices[t + 2])];
      const double e1x = b[0] - a[0], e1z = b[2] - a[2], e2x = c[0] - a[0], e2z = c[2] - a[2];
      const double det = e1x * e2z - e2x * e1z, dx = x - a[0], dz = z - a[2];
      const double u = (e2z * dx - e2x * dz) / det, v = (-e1z * dx + e1x * dz) / det;
      const double inside = std::min({u, v, 1 - u - v});
      if (inside >= -1e-5) return 1;
      if (inside > -1e-3) answer = 0;
    }
    return answer;
  };
  std::vector<std::pair<double, double>> points;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-110, 110);
  for (int i = 0; i < 20000; ++i) points.push_back({coordinate(random), coordinate(random)});
  for (size_t t = 0; t + 2 < indices.size(); t += 3)
    for (int k = 0; k < 3; ++k) {
      const btScalar* a = &xyz[3 * static_cast<size_t>(indices[t + k])];
      const btScalar* b = &xyz[3 * static_cast<size_t>(indices[t + (k + 1) % 3])];
      points.push_back({a[0], a[2]});
      points.push_back({0.5 * (a[0] + b[0]), 0.5 * (a[2] + b[2])});
    }
  int on = 0, off = 0;
  for (auto [x, z] : points) {
    x = static_cast<float>(x);
    z = static_cast<float>(z);
    const bool contains = ground->Contains(static_cast<float>(x), static_cast<float>(z));
    switch (oracle(x, z)) {
      case 1: EXPECT_TRUE(contains) << x << ", " << z; ++on; break;
      case -1: EXPECT_FALSE(contains) << x << ", " << z; ++off; break;
      default: break;
    }
  }
  EXPECT_GT(on, 2500);  // the random points on the mesh and the vertices and midpoints
  EXPECT_GT(off, 10000);
}

// Closest-hit rays against the plane agree with a cast against the mesh's own triangles: hit or miss, the
// distance and the normal (turned towards the ray's start), from above and below, over the hole and past
// the edge, for a ring lying flat, raised and turned, and tilted up like a wall.
TEST_F(PhysicsTest, RaysMeetAFlatMeshWhereItsTrianglesAre) {
  const struct Pose {
    const char* what;
    Vector3 position;
    Quaternion rotation;
  } poses[] = {
      {"flat", {0, 0, 0}, Quaternion::identity()},
      {"raised and turned", {3, 2.5f, -1}, Quaternion::Euler(0, 37, 0)},
      {"tilted", {0, 1, 0}, Quaternion::Euler(20, 10, 75)},
  };
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-15, 15), unit(-1, 1);
  for (const Pose& pose : poses) {
    SCOPED_TRACE(pose.what);
    Reset();
    GameObject* ring = Ring(*this, "ring", pose.position, pose.rotation);
    const Collider* mesh = ring->GetComponent<Collider>();
    int hits = 0, misses = 0;
    for (int i = 0; i < 600; ++i) {
      const Vector3 origin = pose.position + Vector3{coordinate(random), coordinate(random), coordinate(random)};
      Vector3 direction{unit(random), unit(random), unit(random)};
      // Every fourth ray heads straight for the plane from above or below.
      if (i % 4 == 0) direction = ring->transform()->up() * (unit(random) > 0 ? 1.0f : -1.0f);
      if (direction.magnitude() < 0.1f) continue;
      const float length = 5 + 20 * std::fabs(unit(random));
      RaycastHit fast, exact;
      const bool a = Physics::Raycast(origin, direction, fast, length);
      const bool b = mesh->Raycast(Ray(origin, direction), exact, length);
      ASSERT_EQ(a, b) << "ray " << i;
      if (!a) {
        ++misses;
        continue;
      }
      ++hits;
      EXPECT_EQ(fast.collider, mesh);
      EXPECT_NEAR(fast.distance, exact.distance, 2e-3f) << "ray " << i;
      EXPECT_NEAR(Vector3::Distance(fast.point, exact.point), 0, 2e-3f) << "ray " << i;
      EXPECT_NEAR(Vector3::Dot(fast.normal, exact.normal), 1, 1e-4f) << "ray " << i;
      EXPECT_LT(Vector3::Dot(fast.normal, direction), 0) << "the normal faces the ray's start";
    }
    EXPECT_GT(hits, 40);
    EXPECT_GT(misses, 40);
  }
}

// Boxes and balls rest on the ring where it is and fall where it is not; a ring with a raised vertex (no
// longer flat, so collided triangle by triangle) holds them the same way.
TEST_F(PhysicsTest, BoxesRestOnAFlatMeshAndFallThroughItsHoleAndOffItsEdge) {
  for (float bump : {0.0f, 0.3f}) {
    SCOPED_TRACE(bump == 0 ? "flat ring" : "bumpy ring");
    Reset();
    Ring(*this, "ring", {0, 1, 0}, Quaternion::identity(), bump);
    GameObject* resting = Box("resting", {0, 1.6f, 8}, {1.8f, 1, 4});
    resting->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
    auto* log = resting->AddComponent<ContactLog>();
    GameObject* overHole = Box("over the hole", {0, 1.6f, 0}, {1.8f, 1, 1.8f});
    // Sliding out over the outer edge, nothing to stop it.
    GameObject* sliding = Box("sliding", {-10, 1.55f, 0}, {1.8f, 1, 1.8f});
    sliding->GetComponent<Collider>()->SetFriction(0);
    sliding->GetComponent<Rigidbody>()->SetVelocity({-4, 0, 0});
    GameObject* ball = Make("ball", {-8, 1.8f, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    ball->AddComponent<Rigidbody>()->SetMass(1);
    GameObject* ballOverHole = Make("ball over the hole", {0, 1.8f, -2});
    ballOverHole->AddComponent<SphereCollider>()->SetRadius(0.5f);
    ballOverHole->AddComponent<Rigidbody>()->SetMass(1);
    Steps(150);
    EXPECT_NEAR(ball->transform()->position().y, 1.5f, 0.03f) << "the ball rests on the plane";
    EXPECT_LT(ballOverHole->transform()->position().y, -5);
    const Vector3 p = resting->transform()->position();
    EXPECT_NEAR(p.y, 1.5f, 0.03f) << "bottom on the plane";
    EXPECT_NEAR(p.x, 0, 0.05f);
    EXPECT_NEAR(p.z, 8, 0.05f);
    EXPECT_LT(resting->GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f) << "at rest, not sinking";
    EXPECT_NEAR(Vector3::Angle(resting->transform()->up(), Vector3::up()), 0, 0.5f) << "lying flat";
    ASSERT_EQ(log->Count(ContactLog::Kind::Enter), 1);
    const ContactLog::Entry* enter = log->First(ContactLog::Kind::Enter);
    ASSERT_FALSE(enter->contacts.empty());
    for (const ContactPoint& c : enter->contacts) {
      EXPECT_NEAR(c.normal.y, 1, 1e-3f) << "pushed straight up";
      EXPECT_NEAR(c.point.y, 1, 0.05f);
    }
    EXPECT_LT(overHole->transform()->position().y, -5) << "nothing under the hole";
    EXPECT_LT(sliding->transform()->position().y, -2) << "off the edge and down";
  }
}

// A flat mesh stood on its side is a wall: a box thrown at it (no gravity) is stopped on its near side.
TEST_F(PhysicsTest, AFlatMeshStoodUpStopsABoxThrownAtIt) {
  Physics::SetGravity(Vector3::zero());
  Ring(*this, "wall", {0, 0, 0}, Quaternion::Euler(0, 0, 90));  // the ring in the y-z plane, facing x
  GameObject* box = Box("thrown", {4, 8, 0}, {1, 1, 1});
  box->GetComponent<Rigidbody>()->SetVelocity({-15, 0, 0});
  Steps(60);
  const Vector3 p = box->transform()->position();
  EXPECT_GT(p.x, 0.4f) << "still on the near side";
  EXPECT_LT(p.x, 1.5f);
  // Stopped, at most eased back out of the wall (no bounciness).
  const Vector3 v = box->GetComponent<Rigidbody>()->velocity();
  EXPECT_GT(v.x, -0.05f);
  EXPECT_LT(v.x, 1.0f);
}

// A round wall of triangles (its inner and outer faces and its top; not flat, so met triangle by triangle),
// its foot level with the bottom of the boxes as a wall stands on a road: a box running into it from inside
// slides round along it, neither sinking into the wall nor catching on the wall's corners as they pass
// (nothing rubs, so it keeps its speed), and a box thrown at it straight is stopped on the inside.
TEST_F(PhysicsTest, ABoxSlidesRoundAlongACurvedWallOfTriangles) {
  Physics::SetGravity(Vector3::zero());
  GameObject* wall = Make("wall");
  const int segments = 48;
  const float radius = 10, thickness = 0.5f, height = 2;
  std::vector<Vector3> v;
  std::vector<int> t;
  for (int i = 0; i < segments; ++i) {
    const float a = 2 * Mathf::PI * static_cast<float>(i) / segments;
    for (float r : {radius, radius + thickness})
      for (float y : {0.0f, height}) v.push_back({r * std::cos(a), y, r * std::sin(a)});
  }
  for (int i = 0; i < segments; ++i) {
    const int a = 4 * i, b = 4 * ((i + 1) % segments);
    // Inner face, outer face, top.
    t.insert(t.end(), {a, b, a + 1, a + 1, b, b + 1, a + 2, a + 3, b + 2, a + 3, b + 3, b + 2,
                       a + 1, b + 1, a + 3, a + 3, b + 1, b + 3});
  }
  auto* mesh = wall->AddComponent<MeshCollider>();
  mesh->SetMesh(v, t);
  mesh->SetFriction(0);

  GameObject* slider = Box("slider", {0, 0.5f, 8}, {1.8f, 1, 4});
  slider->GetComponent<Collider>()->SetFriction(0);
  slider->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // heading +x, the wall ahead curving in
  slider->GetComponent<Rigidbody>()->SetVelocity({12, 0, 0});
  GameObject* thrown = Box("thrown", {0, 0.5f, -5}, {1, 1, 1});
  thrown->GetComponent<Rigidbody>()->SetVelocity({0, 0, -15});

  float deepest = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    const Vector3 p = slider->transform()->position();
    deepest = std::max(deepest, std::hypot(p.x, p.z));
  }
  const Vector3 p = slider->transform()->position();
  EXPECT_GT(std::atan2(p.z, p.x), -2.5f);
  EXPECT_LT(std::hypot(p.x, p.z), radius) << "inside the wall";
  EXPECT_LT(deepest, radius - 0.5f) << "never sunk into it past its half width";
  EXPECT_GT(slider->GetComponent<Rigidbody>()->velocity().magnitude(), 9.0f) << "nothing rubbed its speed off";
  // Round the wall, well past where it met it.
  EXPECT_LT(p.z, 0.0f);
  const Vector3 q = thrown->transform()->position();
  EXPECT_GT(q.z, -radius) << "stopped on the inside";
  EXPECT_LT(thrown->GetComponent<Rigidbody>()->velocity().magnitude(), 1.0f);
}

}  // namespace
}  // namespace ovalon::test
