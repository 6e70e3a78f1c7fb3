#pragma once
// A collected crate flies off the screen: up to five crates at once, each on an overlay camera that looks
// like the main camera, each animated for 1.5 s by its template's "Active" animation.
#include <array>
#include <limits>
#include <memory>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/core/GameObject.h"
#include "game/core/Singleton.h"

namespace ovalon {

class Animator;
class Camera;
class Mesh;
class MeshFilter;
class Transform;

class SpecialCollect : public Singleton<SpecialCollect> {
 public:
  static constexpr const char* ANIMATOR_BOOL = "Active";
  static constexpr int CRATE_COUNT = 5;
  static constexpr float CRATE_ANIMATION_LENGTH = 1.5f;

  struct ItemCollect {
    GameObject* itemObject = nullptr;
    Transform* transform = nullptr;
    Animator* animator = nullptr;
    MeshFilter* meshFilter = nullptr;
    // Seconds since the flight started; infinite when it never did.
    float timer = std::numeric_limits<float>::infinity();
    float length = CRATE_ANIMATION_LENGTH;
    bool active() const { return timer < length; }
  };

  // The flying crate (scene data): an object with an animator and a mesh filter.
  Template crateTemplate;
  // The overlay camera (scene data).
  Camera* camera = nullptr;
  std::array<ItemCollect, CRATE_COUNT> crates;

  void Initialize() override;
  // Starts a crate flying from a pose in the main camera's space; nothing when five are flying.
  void CollectCrate(Vector3 position, Quaternion rotation, const std::shared_ptr<Mesh>& mesh);
  int activeCount() const;

  void Update() override;
};

}  // namespace ovalon
