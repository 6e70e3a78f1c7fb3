#pragma once
// The pool of patches on the road: oil left by the oil racer and cracks from hard impacts. Fifty patches are
// made once; a spawned patch grows from nothing to full size in 0.2 s, stays for 2.6 s and shrinks away in
// its last 0.2 s. A full-sized oil patch makes a car driving over it slide: the manager is the cars' answer
// to "is this point in oil".
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "game/cars/CarPhysics.h"
#include "game/core/Singleton.h"

namespace ovalon {

class Collider;
class GameObject;
class Material;
class Mesh;
class MeshRenderer;
class Transform;
struct RaycastHit;

enum class DecalTypes : int32_t { Cracks = 0, Oil = 1 };

struct DecalData {
  GameObject* decalObject = nullptr;
  std::shared_ptr<Mesh> mesh;
  MeshRenderer* meshRenderer = nullptr;
  Transform* transform = nullptr;
  DecalTypes decalType = DecalTypes::Cracks;
  // Seconds left.
  float lifeTime = 0.0f;
};

class GroundDecals : public Singleton<GroundDecals>, public OilQuery {
 public:
  static constexpr int DecalLimit = 50;
  // Half the side of a full-sized patch, metres.
  static constexpr float DefaultSize = 2.5f;
  static constexpr float decalLife = 3.0f;
  // Ground is looked for at most this far below a point raised by 1 m.
  static constexpr float groundProbeLength = 5.0f;
  // A point is in oil when its squared distance to a full-sized oil patch's centre is below this.
  static constexpr float oilSqrRadius = 2.0f;
  // Patches lie this far above the road along its normal, so that the road never shows through them.
  static constexpr float liftAboveGround = 0.02f;

  // The track's ground (scene data): patches are laid on it only.
  Collider* GroundCollider = nullptr;
  // The road of the other track surface, when the scene has two (paved and dirt) and shows one at a time:
  // a patch goes on whichever active road lies under the point.
  std::vector<Collider*> OtherGroundColliders;
  // The look of each patch type, by type (scene data); entry 0 is also the initial material.
  std::vector<std::shared_ptr<Material>> DecalMaterials;

  // The patches in the pool and those on the road (oldest first).
  const std::vector<DecalData>& UnusedDecals() const { return m_unusedDecals; }
  const std::vector<DecalData>& UsedDecals() const { return m_usedDecals; }

  // Builds the 50 patches (hidden) and answers the cars' oil questions from now on.
  void Initialize() override;
  // False when every patch is in use or no ground lies within 5 m below the point raised by 1 m.
  bool SpawnDecal(Vector3 position, DecalTypes type);
  bool SpawnDecal(Vector3 position, int type);
  // Every patch back in the pool.
  void PoolAllDecals();
  // Whether a full-sized oil patch lies within reach of the point.
  bool InOilSpill(Vector3 point) const override;
  bool AnyOilSpill() const override {
    return InOilSpill([](Vector3) { return true; });
  }
  // Whether the test holds for the centre of some full-sized oil patch.
  template <class Test>
  bool InOilSpill(const Test& test) const {
    for (const DecalData& d : m_usedDecals)
      if (d.decalType == DecalTypes::Oil && isFullSized(d.lifeTime) && test(d.transform->position())) return true;
    return false;
  }
  // 0.2 < life < 2.8.
  static bool isFullSized(float lifeTime) { return lifeTime > 0.2f && lifeTime < 2.8f; }
  // The half-size of a patch with `lifeTime` seconds left.
  static float SizeAt(float lifeTime);

  void Update() override;
  void OnDestroy() override;

 private:
  static void WriteVertices(Mesh& mesh, float halfSize);
  bool FindGround(Vector3 position, RaycastHit& hit) const;
  std::vector<DecalData> m_unusedDecals;
  std::vector<DecalData> m_usedDecals;
  bool m_initialized = false;
};

}  // namespace ovalon
