#pragma once
// Arcade driving shared by every car. Once per physics step the car's driver writes its controls record and
// DoUpdate reads it: it probes the ground under both sides, holds the target speed, sets the yaw rate from the steering,
// removes sideways sliding with a grip that depends on speed and oil, decides whether the car is wrecked and
// drives the tyre-smoke, dirt, oil and wreck-smoke effects. There are no wheels in the physics: two ground
// probes and direct velocity changes.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/math/Vector.h"
#include "game/cars/CarControls.h"
#include "game/core/SceneScope.h"

namespace ovalon {

class CarBody;
class ParticleSystem;
class Rigidbody;

enum class GroundedState : int32_t { Grounded = 0, LeftOnly = 1, RightOnly = 2, Aerial = 3 };

// Why a car was wrecked; the player's health reports it with the run's end.
enum class WreckCause : int32_t { None = -1, Health = 0, Fell, Slow, WrongWay, Airborne, Challenge };
// "health", "fell", "slow", "wrong_way", "airborne", "challenge" ("" for None).
const char* WreckCauseName(WreckCause cause);

// Answers whether a ground point lies in an oil spill. The ground decals install one; tests install their own.
class OilQuery {
 public:
  virtual ~OilQuery() = default;
  virtual bool InOilSpill(Vector3 worldPoint) const = 0;
  // False when no point at all lies in a spill just now (the cars then ask nothing of their wheels).
  virtual bool AnyOilSpill() const { return true; }
};

class CarPhysics : public Behaviour {
 public:
  static constexpr float raycastLength = 0.6f;

  Rigidbody* attachedRigidbody = nullptr;
  Transform* m_transform = nullptr;
  // Half the width of the body's box collider.
  float carWidth = 0.5f;
  // Target forward speed, m/s.
  float speed = 0.0f;
  float angularAcceleration = 0.05f;
  LayerMask groundLayers = 1;
  bool WreckIfSpeedLow = false;
  // Seconds without ground contact before the car is wrecked; negative: never.
  float WreckIfAirborne = -1.0f;
  double WreckAirborneTimer = 0.0;  // double: 25 steps of 0.02 s are not more than 0.5 s
  bool isWrecked = false;
  // The rule that last wrecked the car by itself (low speed or airborne); None when something else did.
  WreckCause wreckCause = WreckCause::None;
  CarBody* m_carBody = nullptr;
  bool initialized = false;

  ParticleSystem* Smoke = nullptr;
  ParticleSystem* Fire = nullptr;
  std::vector<ParticleSystem*> TireSmoke, DirtParticles, OilEffects;
  std::vector<Vector3> TireSmokePositions;
  std::vector<uint8_t> wheelInOil;  // per wheel, 0 or 1 (bytes: every car reads them every step)
  float skidAmount = 0.0f;
  float oilAmount = 0.0f;
  GroundedState groundedState = GroundedState::Aerial;

  // Where the oil spills are; null: there are none (the ground decals install it with their scene).
  static inline ScenePointer<const OilQuery> oilQuery;

  // What the driver decided for the next step (see CarControls).
  CarControls controls;

  // One physics step of driving with `controls`; the car's driver calls it every physics step.
  void DoUpdate();
  // The same after setting the controls from a steering value in the car's frame.
  void DoUpdate(float steer, bool reversed) {
    controls = CarControls::FromSteer(steer, reversed);
    DoUpdate();
  }

  CarBody* ReplaceBody(const Template& bodyTemplate, bool destroyOld);
  CarBody* ReplaceBodyWithSpawnedObject(GameObject* body, bool destroyOld);
  // Rebuilds the per-wheel data after a body change.
  void ApplyCarBody();

  void StopAllEffects();
  void StopAllSkids();
  void StopAllOil();
  void StopAllDirt();

  bool isGrounded() const { return groundedState == GroundedState::Grounded; }
  // Derived points, world space.
  Vector3 castPointLeft() const;
  Vector3 castPointRight() const;
  Vector3 forcePointGrounded() const;
  Vector3 forcePointAerial() const;
  float ForwardSpeed() const;

  void Initialize();
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Wreck(WreckCause cause);
  void UpdateSkids(Vector3 worldVelocity, bool leftDown, bool rightDown);
  bool UpdateOil(bool leftDown, bool rightDown);
  // Which side each wheel is on, worked out once a step for the skids and the oil when only one side is
  // on the ground (with both sides down, or neither, a wheel's side decides nothing).
  void FindWheelSides(bool leftDown, bool rightDown);
  std::vector<uint8_t> m_wheelOnRight;
};

}  // namespace ovalon
