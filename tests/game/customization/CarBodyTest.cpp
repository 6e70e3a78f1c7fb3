// The car body: front wheels and their pivots, the centre of mass from the collision mesh, the body's box,
// wheel queries and directions, and the steering and spinning wheels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/cars/CarPhysics.h"
#include "game/customization/CarBody.h"

namespace ovalon::test {
namespace {

// The eight corners of a box as a convex collision mesh.
void BoxMesh(MeshCollider* collider, Vector3 mn, Vector3 mx) {
  std::vector<Vector3> v;
  // The bits of i choose the corner: bit 0 the x side, bit 1 the y side, bit 2 the z side. Corner
  // 5 (binary 101) is (mx.x, mn.y, mx.z).
  for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z});
  // Two triangles for each of the six faces, in the order low z, high z, low y, high y, low x,
  // high x. The indices rely on the corner numbering above, so the two must change together.
  std::vector<int> t = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                        2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  collider->SetMesh(std::move(v), std::move(t));
}

// Builds a car whose body is not yet initialized, so that a test can look at the state before
// Initialize or set up the rigidbody first.
class CarBodyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    // Without gravity the car keeps its place and the velocity a test gives it while frames run.
    // The setting is global, so TearDown puts the usual value back for the tests that follow.
    Physics::SetGravity(Vector3::zero());
  }
  void TearDown() override {
    Engine::Reset();
    Physics::SetGravity({0, -9.81f, 0});
  }
  static Scene* scene() { return SceneManager::GetActiveScene(); }

  // A car with a body whose collision mesh spans [mn, mx] and wheels at the given body-local positions.
  CarBody* Body(Vector3 mn, Vector3 mx, const std::vector<Vector3>& wheelPositions) {
    car = scene()->CreateGameObject("car");
    rb = car->AddComponent<Rigidbody>();
    car->AddComponent<CarPhysics>();
    GameObject* bodyObject = scene()->CreateGameObject("body", car->transform());
    GameObject* collision = scene()->CreateGameObject("collision", bodyObject->transform());
    BoxMesh(collision->AddComponent<MeshCollider>(), mn, mx);
    collision->GetComponent<MeshCollider>()->SetConvex(true);
    // The body is added once its rigidbody above and the collision mesh below it exist, as
    // Initialize works on both; the wheels are handed over afterwards in the order given, which
    // fixes their indices.
    auto* body = bodyObject->AddComponent<CarBody>();
    int i = 0;
    for (Vector3 p : wheelPositions) {
      GameObject* w = scene()->CreateGameObject("wheel" + std::to_string(i++), bodyObject->transform());
      w->transform()->SetLocalPosition(p);
      // The 0.6 across y and z is the wheel's diameter, which the spin test below counts on.
      w->transform()->SetLocalScale({0.3f, 0.6f, 0.6f});
      body->wheels.push_back(w->transform());
    }
    return body;
  }

  // Both stay null until Body is called; the scene owns the objects.
  GameObject* car = nullptr;
  Rigidbody* rb = nullptr;
};

TEST_F(CarBodyTest, WheelsAheadOfTheAverageSteerOnPivotsOfTheirOwn) {
  CarBody* body = Body({-1, 0, -2}, {1, 1, 2}, {{-0.9f, 0.3f, 1.5f}, {0.9f, 0.3f, 1.5f}, {0.9f, 0.3f, 0}, {-0.9f, 0.3f, -1.5f}});
  // Taken before Initialize puts a pivot between the body and the wheel: the change of parent must
  // not move the wheel in the world.
  const Vector3 frontLeft = body->wheels[0]->position();
  body->Initialize();
  // Average z = 0.375: the two at 1.5 are front wheels.
  EXPECT_TRUE(body->GetIsFrontWheel(0));
  EXPECT_TRUE(body->GetIsFrontWheel(1));
  EXPECT_FALSE(body->GetIsFrontWheel(2));
  EXPECT_FALSE(body->GetIsFrontWheel(3));
  // Indices past either end answer false and do not raise an error; the right wheel query does the
  // same for 7 below.
  EXPECT_FALSE(body->GetIsFrontWheel(4));
  EXPECT_FALSE(body->GetIsFrontWheel(-1));
  ASSERT_EQ(body->frontWheelParents.size(), 2u);
  Transform* pivot = body->frontWheelParents[0];
  EXPECT_EQ(pivot->gameObject()->name, "wheel0_Parent");
  EXPECT_EQ(pivot->parent(), body->transform());
  EXPECT_EQ(body->wheels[0]->parent(), pivot);
  EXPECT_EQ(pivot->localRotation(), Quaternion::identity());
  EXPECT_EQ(body->wheels[0]->position(), frontLeft);
  // Right wheels by their side of the body.
  EXPECT_FALSE(body->GetIsRightWheel(0));
  EXPECT_TRUE(body->GetIsRightWheel(1));
  EXPECT_TRUE(body->GetIsRightWheel(2));
  EXPECT_FALSE(body->GetIsRightWheel(7));
  // A second run that was not ignored would add pivots for wheels that already hang on one.
  body->Initialize();  // once only
  EXPECT_EQ(body->frontWheelParents.size(), 2u);
}

TEST_F(CarBodyTest, AWheelExactlyAtTheAverageIsARearWheel) {
  // The average is (1 + 0 - 1) / 3 = 0, exactly the middle wheel's z, so the comparison must be
  // strict.
  CarBody* body = Body({-1, 0, -2}, {1, 1, 2}, {{0, 0.3f, 1}, {0, 0.3f, 0}, {0, 0.3f, -1}});
  body->Initialize();
  EXPECT_TRUE(body->GetIsFrontWheel(0));
  EXPECT_FALSE(body->GetIsFrontWheel(1));
  EXPECT_FALSE(body->GetIsFrontWheel(2));
}

TEST_F(CarBodyTest, WheelQueriesBeforeInitialisationAreFalseAndDirectionsAreTheBodys) {
  CarBody* body = Body({-1, 0, -2}, {1, 1, 2}, {{0.9f, 0.3f, 1.5f}});
  // Turned by 90 degrees, the body's axes differ from the world's, so directions taken from the
  // world would fail here.
  body->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_FALSE(body->GetIsRightWheel(0));
  EXPECT_FALSE(body->GetIsFrontWheel(0));
  EXPECT_NEAR(Vector3::Distance(body->FrontWheelRight(), body->transform()->right()), 0, 1e-6f);
  EXPECT_NEAR(Vector3::Distance(body->RearWheelForward(), body->transform()->forward()), 0, 1e-6f);
}

TEST_F(CarBodyTest, TheCentreOfMassSitsAFifthOfTheWayUpTheCollisionMesh) {
  CarBody* body = Body({-1, -0.2f, -2}, {1, 1.3f, 2}, {});
  // Initialize may replace the height of 0.9 but has to keep x and z. They are given values other
  // than 0 so that a reset to the origin would show.
  rb->SetCenterOfMass({0.25f, 0.9f, -0.5f});
  body->Initialize();
  const Vector3 c = rb->centerOfMass();
  // The casts see the convex shape with its thin collision margin.
  EXPECT_NEAR(c.y, Mathf::Lerp(-0.2f, 1.3f, 0.2f), 0.015f);
  EXPECT_FLOAT_EQ(c.x, 0.25f);
  EXPECT_FLOAT_EQ(c.z, -0.5f);
}

TEST_F(CarBodyTest, MissedCastsLeaveTheCentreOfMassAlone) {
  // The mesh lies off to the side: nothing above or below the body's origin.
  CarBody* body = Body({3, 0, -2}, {5, 1, 2}, {});
  rb->SetCenterOfMass({0, 0.7f, 0});
  // The capture has to exist before Initialize, which logs the miss.
  LogCapture log;
  body->Initialize();
  EXPECT_TRUE(log.Contains("Bottom cast missed"));
  EXPECT_FLOAT_EQ(rb->centerOfMass().y, 0.7f);
}

TEST_F(CarBodyTest, BoundsRunFromTheGroundPlaneToTheTopOfTheMesh) {
  CarBody* body = Body({-1, -0.5f, -2.5f}, {1.2f, 1.5f, 2}, {});
  body->Initialize();
  const Bounds b = body->bounds();
  // Sideways the box follows the mesh: the x centre is (-1 + 1.2) / 2 = 0.1 and the z centre (-2.5
  // + 2) / 2 = -0.25. In height it starts at 0, not at the mesh's -0.5, so it is 1.5 high with its
  // centre at 0.75.
  EXPECT_NEAR(b.center.x, 0.1f, 1e-5f);
  EXPECT_NEAR(b.center.y, 0.75f, 1e-5f);
  EXPECT_NEAR(b.center.z, -0.25f, 1e-5f);
  EXPECT_NEAR(b.size().x, 2.2f, 1e-5f);
  EXPECT_NEAR(b.size().y, 1.5f, 1e-5f);
  EXPECT_NEAR(b.size().z, 4.5f, 1e-5f);
  EXPECT_NEAR(b.min().y, 0.0f, 1e-5f);
}

TEST_F(CarBodyTest, FrontWheelsFollowTheSteeringAtALimitedRateAndWheelsSpinWithTheCar) {
  CarBody* body = Body({-1, 0, -2}, {1, 1, 2}, {{-0.9f, 0.3f, 1.5f}, {-0.9f, 0.3f, -1.5f}});
  Engine::RunFrames(1, 0.02);  // starts the body
  ASSERT_TRUE(body->initialized());
  body->SetSteer(-1);
  body->SetSteer(-1);
  Engine::RunFrames(10, 0.02);  // 0.2 s at 2 per second
  EXPECT_NEAR(body->steer, -0.4f, 1e-4f);
  // At 2 per second another 0.8 s would lead to -2; the steering has to stop at the value asked
  // for.
  Engine::RunFrames(40, 0.02);
  EXPECT_FLOAT_EQ(body->steer, -1.0f);
  // The pivot's yaw is read from where its forward axis points. Full steering turns it by 7.5
  // degrees, and a negative value turns it to the left, towards -x.
  const Vector3 e = body->frontWheelParents[0]->localRotation() * Vector3::forward();
  EXPECT_NEAR(std::atan2(e.x, e.z) * Mathf::Rad2Deg, -7.5f, 1e-3f);
  EXPECT_NEAR(Vector3::Distance(body->FrontWheelRight(), body->frontWheelParents[0]->right()), 0, 1e-6f);

  // One frame at 3 m/s: 0.06 m of road turns a 0.6 m wheel by 0.06 x 360 / (0.6 pi) degrees.
  body->SetSteer(0);
  body->SetSteer(0);
  // One second is twice what the way from -1 back to 0 takes, so the wheels are straight before
  // the spin is measured.
  Engine::RunFrames(50, 0.02);
  Transform* rear = body->wheels[1];
  // Clears the spin so far, so that the angle read below comes from the single frame that follows.
  rear->SetLocalRotation(Quaternion::identity());
  rb->SetVelocity({0, 0, 3});
  Engine::RunFrames(1, 0.02);
  const Vector3 up = rear->localRotation() * Vector3::up();
  const float degrees = std::atan2(up.z, up.y) * Mathf::Rad2Deg;
  // That is about 11.5 degrees. The sign is dropped, so the test does not fix the direction of the
  // spin.
  EXPECT_NEAR(std::fabs(degrees), 0.06f * 360.0f / (0.6f * Mathf::PI), 0.05f);
}

TEST_F(CarBodyTest, ThePlainMaterialGoesOnEveryRendererButTheIgnoredOnes) {
  CarBody* body = Body({-1, 0, -2}, {1, 1, 2}, {});
  GameObject* shell = scene()->CreateGameObject("shell", body->transform());
  auto* a = shell->AddComponent<MeshRenderer>(std::make_shared<Material>("Standard"));
  GameObject* glass = scene()->CreateGameObject("glass", body->transform());
  // The tag on the renderer's object is what exempts it; its own material must still be in place
  // afterwards.
  glass->tag = "IgnoreMaterial";
  auto glassMaterial = std::make_shared<Material>("Standard");
  auto* b = glass->AddComponent<MeshRenderer>(glassMaterial);
  body->plainColor = Color::blue();
  body->ApplyPlainMaterial();
  ASSERT_NE(body->CarMaterial, nullptr);
  // The pointers are compared, not the colours: the renderer shares the body's one material, so
  // that a later change to it shows on the shell as well.
  EXPECT_EQ(a->sharedMaterial(), body->CarMaterial);
  EXPECT_EQ(b->sharedMaterial(), glassMaterial);
  EXPECT_EQ(body->CarMaterial->color(), Color::blue());
}

}  // namespace
}  // namespace ovalon::test
