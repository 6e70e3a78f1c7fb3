// Particles as quads facing the camera: one per particle, farthest first, the particle's size and colour,
// front faces towards the camera whichever way it looks.
#include "engine/platform/ParticleQuads.h"

#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"

namespace ovalon::test {
namespace {

class ParticleQuadsTest : public PlatformSceneTest {};

TEST_F(ParticleQuadsTest, QuadsFaceTheCameraFarthestFirst) {
  const Quaternion views[] = {Quaternion::identity(), Quaternion::Euler(30, 120, 0), Quaternion::Euler(-60, -45, 10)};
  for (const Quaternion& view : views) {
    Engine::Reset();
    Camera* cam = MakeCamera({1, 2, 3}, view);
    ParticleSystem* ps = Make("fx")->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->shape.enabled = false;
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    ps->startSpeed = 0.0f;
    // Three particles at 4, 9 and 6 units in front of the camera, of sizes 1, 2 and 3.
    const float depths[] = {4, 9, 6};
    const Color colors[] = {Color::red(), Color::green(), Color::blue()};
    for (int i = 0; i < 3; ++i) {
      ps->transform()->SetPosition(Vector3{1, 2, 3} + view * Vector3{0.5f * i, 0, depths[i]});
      ps->startSize = 1.0f + i;
      ps->startColor = colors[i];
      ps->Emit(1);
    }
    ParticleQuads quads;
    Mesh mesh;
    ASSERT_EQ(quads.Build(*ps, *cam, mesh), 3);
    ASSERT_EQ(mesh.vertexCount(), 12);
    ASSERT_EQ(mesh.GetTriangles().size(), 18u);
    const Vector3 forward = cam->transform()->forward();
    const int expectedOrder[] = {1, 2, 0};  // by depth 9, 6, 4
    for (int q = 0; q < 3; ++q) {
      int p = expectedOrder[q];
      const Vector3* v = &mesh.vertices()[static_cast<size_t>(q * 4)];
      Vector3 centre = (v[0] + v[1] + v[2] + v[3]) * 0.25f;
      EXPECT_NEAR(Vector3::Dot(centre - Vector3{1, 2, 3}, forward), depths[p], 1e-3f);
      EXPECT_NEAR((v[2] - v[0]).magnitude(), (1.0f + p) * std::sqrt(2.0f), 1e-3f);
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(Vector3::Dot(v[k] - centre, forward), 0.0f, 1e-4f);
      EXPECT_EQ(mesh.colors()[static_cast<size_t>(q * 4)], colors[p]);
      // Both triangles are front faces for this camera (their winding normal points back at it).
      const std::vector<int>& t = mesh.GetTriangles();
      for (int tri = 0; tri < 2; ++tri) {
        const Vector3& a = mesh.vertices()[t[q * 6 + tri * 3]];
        const Vector3& b = mesh.vertices()[t[q * 6 + tri * 3 + 1]];
        const Vector3& c = mesh.vertices()[t[q * 6 + tri * 3 + 2]];
        EXPECT_LT(Vector3::Dot(Vector3::Cross(b - a, c - a), forward), 0.0f);
      }
    }
    // Fewer particles next time: the mesh shrinks with them.
    ps->Clear();
    EXPECT_EQ(quads.Build(*ps, *cam, mesh), 0);
    EXPECT_EQ(mesh.vertexCount(), 0);
    EXPECT_TRUE(mesh.GetTriangles().empty());
  }
}

}  // namespace
}  // namespace ovalon::test
