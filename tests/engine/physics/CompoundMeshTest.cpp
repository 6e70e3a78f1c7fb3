// A body made of boxes away from its centre of mass against our static meshes: the engine's own compound
// algorithm must give what Bullet's gives, to the bit, step after step (the runs' logs depend on it): a
// car-like body of one raised box and a body of two boxes thrown along a wall and onto a ramp, leaving
// the meshes' bounds and coming back, and a body whose colliders change on the way.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/internal/BoxMeshContacts.h"
#include "engine/physics/internal/BulletSetup.h"
#include "engine/physics/internal/CompoundMeshContacts.h"
#include "engine/physics/internal/GridMeshShape.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace ovalon::test {
namespace {

// A bare Bullet world with our box-on-mesh algorithm, and with or without our compound one.
struct Bare {
  physics::BulletWorldParts parts = physics::MakeBulletWorldParts();
  std::unique_ptr<physics::BoxMeshDispatch> boxMesh;
  std::unique_ptr<physics::CompoundMeshDispatch> compoundMesh;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  // A wall along x (a tall strip at z = 0, facing +z), a floor in front of it and a ramp rising along x.
  static inline const std::vector<btScalar> kXyz{-20, 0, 0, 20, 0, 0, -20, 3, 0, 20, 3, 0,    // wall
                                                 -20, 0, 12, 0, 0, 12,                       // floor
                                                 0, 0, 2, 30, 6, 2, 0, 0, 12, 30, 6, 12};  // ramp
  static inline const std::vector<int> kIndices{0, 1, 2, 2, 1, 3, 0, 4, 1, 1, 4, 5, 6, 8, 7, 7, 8, 9};
  std::vector<btScalar> xyz = kXyz;
  std::vector<int> indices = kIndices;
  std::unique_ptr<btTriangleIndexVertexArray> vertices;
  std::unique_ptr<physics::GridMeshShape> meshShape;
  btCollisionObject mesh;
  btBoxShape box{btVector3(0.9f, 0.5f, 2.0f)}, small{btVector3(0.4f, 0.4f, 0.4f)};
  btCompoundShape compound{false, 2};
  std::unique_ptr<btRigidBody> body;
  // `collider`: the static mesh's collider (our meshes carry theirs).
  Bare(bool ours, int boxes, Collider* collider) {
    boxMesh = std::make_unique<physics::BoxMeshDispatch>(*parts.dispatcher, *parts.configuration, nullptr);
    if (ours) compoundMesh = std::make_unique<physics::CompoundMeshDispatch>(*parts.dispatcher, *parts.configuration);
    world = std::make_unique<btDiscreteDynamicsWorld>(parts.dispatcher.get(), parts.broadphase.get(),
                                                      parts.solver.get(), parts.configuration.get());
    physics::ConfigureWorld(*world, btVector3(0, -9.81f, 0));
    vertices = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(indices.size() / 3), indices.data(),
                                                            3 * sizeof(int), static_cast<int>(xyz.size() / 3),
                                                            xyz.data(), 3 * sizeof(btScalar));
    meshShape = std::make_unique<physics::GridMeshShape>(vertices.get(), xyz, indices);
    meshShape->setUserPointer(collider);
    mesh.setCollisionShape(meshShape.get());
    mesh.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world->addCollisionObject(&mesh);
    // The boxes sit above and ahead of the centre of mass, as a car's does.
    compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.4f, 0.2f)), &box);
    if (boxes > 1) compound.addChildShape(btTransform(btQuaternion(0.3f, 0.2f, 0.1f), btVector3(0.5f, 1.2f, -1)), &small);
    btVector3 inertia;
    compound.calculateLocalInertia(1200, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1200, nullptr, &compound, inertia);
    physics::ApplyBodyDefaults(info);
    body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(btTransform(btQuaternion(0.2f, 0.1f, 0.05f), btVector3(-12, 1.5f, 1.8f)));
    body->setLinearVelocity(btVector3(14, 1, -3));
    body->setAngularVelocity(btVector3(0.5f, 2, -0.3f));
    world->addRigidBody(body.get());
  }
  ~Bare() {
    world->removeRigidBody(body.get());
    world->removeCollisionObject(&mesh);
  }
};

bool SamePose(const btRigidBody& a, const btRigidBody& b) {
  return std::memcmp(&a.getWorldTransform(), &b.getWorldTransform(), sizeof(btTransform)) == 0 &&
         std::memcmp(&a.getLinearVelocity(), &b.getLinearVelocity(), sizeof(btVector3)) == 0 &&
         std::memcmp(&a.getAngularVelocity(), &b.getAngularVelocity(), sizeof(btVector3)) == 0;
}

class CompoundMeshContacts : public PhysicsTest {};

TEST_F(CompoundMeshContacts, MatchBulletsCompoundAlgorithmToTheBit) {
  // The same mesh as a collider of the scene, so that ours is one of the engine's static meshes.
  std::vector<Vector3> v;
  for (size_t i = 0; i < Bare::kXyz.size(); i += 3) v.push_back({Bare::kXyz[i], Bare::kXyz[i + 1], Bare::kXyz[i + 2]});
  auto* collider = Make("walls")->AddComponent<MeshCollider>();
  collider->SetMesh(std::move(v), std::vector<int>(Bare::kIndices));
  for (int boxes : {1, 2}) {
    Bare bullet(false, boxes, collider), ours(true, boxes, collider);
    int touching = 0, apart = 0;
    for (int step = 0; step < 400; ++step) {
      // Halfway the body drops its second box (or gains one): every part's algorithm starts again.
      if (step == 200) {
        for (Bare* w : {&bullet, &ours}) {
          if (boxes > 1) w->compound.removeChildShapeByIndex(1);
          else w->compound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.2f, 1.5f)), &w->small);
        }
      }
      // Thrown back towards the wall now and then, so that it keeps meeting it and leaving it.
      if (step % 90 == 0) {
        for (Bare* w : {&bullet, &ours}) {
          w->body->activate(true);
          w->body->setLinearVelocity(btVector3(step % 180 ? -8.0f : 9.0f, 3, -6));
        }
      }
      bullet.world->stepSimulation(0.02f, 0, 0.02f);
      ours.world->stepSimulation(0.02f, 0, 0.02f);
      ASSERT_TRUE(SamePose(*bullet.body, *ours.body)) << boxes << " boxes, step " << step;
      ASSERT_EQ(bullet.parts.dispatcher->getNumManifolds(), ours.parts.dispatcher->getNumManifolds()) << step;
      int points = 0;
      for (int m = 0; m < ours.parts.dispatcher->getNumManifolds(); ++m) {
        const btPersistentManifold* a = bullet.parts.dispatcher->getManifoldByIndexInternal(m);
        const btPersistentManifold* b = ours.parts.dispatcher->getManifoldByIndexInternal(m);
        ASSERT_EQ(a->getNumContacts(), b->getNumContacts()) << step;
        for (int p = 0; p < a->getNumContacts(); ++p) {
          EXPECT_EQ(a->getContactPoint(p).getDistance(), b->getContactPoint(p).getDistance()) << step;
          EXPECT_EQ(a->getContactPoint(p).m_index0, b->getContactPoint(p).m_index0) << step;
        }
        points += b->getNumContacts();
      }
      (points > 0 ? touching : apart) += 1;
    }
    // The run met the meshes and also left them (the pair's parts went and came back).
    EXPECT_GT(touching, 20) << boxes;
    EXPECT_GT(apart, 20) << boxes;
  }
}

}  // namespace
}  // namespace ovalon::test
