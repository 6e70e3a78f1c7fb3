#pragma once
// The visual body of a car: its wheels (front wheels steer on pivots of their own), the anchor of the wreck
// smoke, the offset used in the pit stalls, the engine sound, and the centre of mass it sets on the car's
// rigid body from its collision mesh. Until liveries are painted, all of the body's renderers share one plain
// material.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace ovalon {

class AudioClip;
class Material;
class MeshCollider;
class MeshFilter;
class MeshRenderer;
class Rigidbody;

class CarBody : public Behaviour {
 public:
  // The engine sound of this body (played by the car sounds).
  struct EngineSoundSettings {
    std::shared_ptr<AudioClip> clip;
    float maxVolume = 1.0f;
    float maxPitch = 1.0f;
  };

  // ---- Set on the body in the scene ----
  std::vector<Transform*> wheels;
  // Body-local anchor of the smoke effect.
  Vector3 SmokePosition{0, 1, 2};
  // Local offset of the body when it stands in a pit stall.
  Vector3 pitOffset{};
  EngineSoundSettings EngineSound;
  // The colour of the plain material the body wears until liveries are painted.
  Color plainColor{0.8f, 0.1f, 0.1f, 1.0f};

  // ---- Run time ----
  // Shrunk by the shrink powerup.
  bool isShrunken = false;
  MeshCollider* meshCollider = nullptr;
  MeshFilter* meshFilter = nullptr;
  Rigidbody* m_rigidbody = nullptr;
  Transform* m_transform = nullptr;
  std::vector<bool> isFrontWheel;
  std::vector<Transform*> frontWheelParents;
  std::shared_ptr<Material> CarMaterial;
  std::vector<MeshRenderer*> renderers;
  float lastFrameSteer = 0, currentFrameSteer = 0, steer = 0;

  // Finds the parts, sets the centre of mass from the collision mesh, builds the front-wheel pivots. Runs
  // once (also when the component starts).
  void Initialize();
  bool initialized() const { return m_initialized; }
  // Sets the rigid body's centre of mass a fifth of the way up the collision mesh (from casts against it,
  // with the mesh enabled for them). While the body is not live the casts wait until it is.
  void ApplyCenterOfMass();
  bool centerOfMassPending() const { return m_centerOfMassPending; }
  // Gives every renderer of the body (tag "IgnoreMaterial" excepted) one plain material of `plainColor`.
  void ApplyPlainMaterial();

  // Called by the car physics every physics step with the clamped steering.
  void SetSteer(float steerInput);

  // Local box of the body: from the ground plane y = 0 to the top of the collision mesh.
  Bounds bounds() const;

  int wheelCount() const { return static_cast<int>(wheels.size()); }
  bool GetIsFrontWheel(int i) const {
    return i >= 0 && static_cast<size_t>(i) < isFrontWheel.size() && isFrontWheel[static_cast<size_t>(i)];
  }
  bool GetIsRightWheel(int i) const;

  // Wheel directions: the rear ones are the body's own; the front ones those of the first front pivot
  // (the rear ones when there is none).
  Vector3 FrontWheelForward() const;
  Vector3 FrontWheelRight() const;
  Vector3 FrontWheelUp() const;
  Vector3 RearWheelForward() const;
  Vector3 RearWheelRight() const;
  Vector3 RearWheelUp() const;

  // Destroys the body object.
  void DestroyBody();

  // The pivots' steering angle at full lock, degrees.
  static constexpr float kMaxSteerAngle = 7.5f;
  // How fast the displayed steering follows the input, per second.
  static constexpr float kSteerRate = 2.0f;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void BuildFrontWheelPivots();
  Transform* ownTransform() const { return m_transform ? m_transform : transform(); }

  bool m_initialized = false;
  bool m_centerOfMassPending = false;
};

}  // namespace ovalon
