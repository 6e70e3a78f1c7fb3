// The built-in looks of the pickups: each template makes a pickup the spawner can pool (its collider, body
// and component wired), and their meshes face outwards.
#include <gtest/gtest.h>

#include "SpawnerScene.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/spawning/PickupLooks.h"
#include "game/spawning/SpecialCollect.h"

namespace ovalon::test {
namespace {

class PickupLooksTest : public SpawnerScene {
 protected:
  // Every vertex normal agrees with the faces around it (faces wound clockwise seen from outside).
  static void ExpectOutwardFaces(const Mesh& mesh) {
    Mesh copy;
    copy.SetVertices(mesh.vertices());
    copy.SetTriangles(mesh.GetTriangles());
    copy.RecalculateNormals();
    ASSERT_EQ(copy.normals().size(), mesh.normals().size()) << mesh.name();
    for (size_t i = 0; i < mesh.normals().size(); ++i)
      EXPECT_GT(Vector3::Dot(copy.normals()[i], mesh.normals()[i]), 0.9f) << mesh.name() << " vertex " << i;
  }
};

TEST_F(PickupLooksTest, TemplatesMakePoolablePickupsWithOutwardFaces) {
  GameObject* box = Instantiate(PickupLooks::PowerupBox(nullptr));
  auto* powerup = box->GetComponent<Powerup>();
  ASSERT_NE(powerup, nullptr);
  EXPECT_TRUE(box->GetComponent<SphereCollider>()->isTrigger());
  EXPECT_EQ(powerup->PowerupMeshes.size(), 9u);  // eight powerups and one mystery kind
  EXPECT_EQ(powerup->PowerupSounds.size(), 8u);
  powerup->SetType(8);
  EXPECT_TRUE(powerup->isMystery());
  EXPECT_EQ(powerup->m_meshFilter->mesh(), powerup->PowerupMeshes[8]);
  for (const auto& mesh : powerup->PowerupMeshes) ExpectOutwardFaces(*mesh);

  GameObject* coin = Instantiate(PickupLooks::Coin(nullptr));
  EXPECT_TRUE(coin->GetComponent<Rigidbody>()->isKinematic());
  EXPECT_TRUE(coin->GetComponent<SphereCollider>()->isTrigger());
  EXPECT_EQ(coin->GetComponent<Coin>()->m_rigidbody, coin->GetComponent<Rigidbody>());
  ExpectOutwardFaces(*coin->GetComponent<MeshFilter>()->mesh());

  GameObject* crate = Instantiate(PickupLooks::Crate(nullptr));
  EXPECT_FALSE(crate->GetComponent<Rigidbody>()->isKinematic());
  EXPECT_FALSE(crate->GetComponent<BoxCollider>()->isTrigger());
  EXPECT_NE(crate->GetComponent<Crate>()->GetCrateObjects(CrateType::Rookie).mesh, nullptr);
  ExpectOutwardFaces(*crate->GetComponent<MeshFilter>()->mesh());

  // The flying crate: its flight starts on the trigger and leaves it shrunk away.
  GameObject* flying = Instantiate(PickupLooks::FlyingCrate());
  auto* animator = flying->GetComponent<Animator>();
  Frames(1);
  animator->SetTrigger(SpecialCollect::ANIMATOR_BOOL);
  Frames(2);
  EXPECT_TRUE(animator->IsInState("Fly"));
  Seconds(0.5);
  EXPECT_GT(flying->transform()->localScale().x, 1.0f);
  Seconds(1.0);
  EXPECT_LT(flying->transform()->localScale().x, 0.1f);

  const auto materials = PickupLooks::DecalMaterials();
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_EQ(materials[static_cast<size_t>(DecalTypes::Cracks)]->name(), "Cracks");
  EXPECT_EQ(materials[static_cast<size_t>(DecalTypes::Oil)]->name(), "Oil");
}

}  // namespace
}  // namespace ovalon::test
