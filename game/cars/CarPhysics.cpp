/*
 * Works on the body's velocity in the car's frame, where sliding, falling and driving are separate
 * axes, and writes it back only with ground contact. The ground probes pick the branch; oil is
 * settled before grip because it cuts grip to a quarter, and the speed drive runs before grip so
 * that the new forward speed counts. Per-wheel state sits in parallel arrays that ApplyCarBody
 * sizes, so it has to run after a body change. Effects are borrowed from GraphicsManager, and the
 * held pointers are replaced by what its calls return.
 */
#include "game/cars/CarPhysics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/PlayerController.h"
#include "game/core/RunState.h"
#include "game/customization/CarBody.h"
#include "game/presentation/GraphicsManager.h"

namespace ovalon {

const char* WreckCauseName(WreckCause cause) {
  switch (cause) {
    case WreckCause::Health: return "health";
    case WreckCause::Fell: return "fell";
    case WreckCause::Slow: return "slow";
    case WreckCause::WrongWay: return "wrong_way";
    case WreckCause::Airborne: return "airborne";
    case WreckCause::Challenge: return "challenge";
    case WreckCause::None: break;
  }
  return "";
}

namespace {
// Handling for cars in a scene without a player controller (the paved values).
struct Handling {
  float rotationScaling = 0.03f, baseGrip = 20.0f, downforceGrip = 1.0f;
};
// Read afresh on each step with ground contact, so a change in the player's factors reaches every
// car and not just the player's.
Handling CurrentHandling() {
  Handling h;
  if (const PlayerController* pc = PlayerController::instance) {
    h.rotationScaling = pc->rotationScalingFactor();
    h.baseGrip = pc->baseGrip();
    h.downforceGrip = pc->downforceGrip();
  }
  return h;
}
}  // namespace

// Can be called again: a body already set is kept, and the per-wheel arrays are rebuilt only when
// their length differs from the body's wheel count.
void CarPhysics::Initialize() {
  initialized = true;
  m_transform = transform();
  attachedRigidbody = GetComponent<Rigidbody>();
  if (!m_carBody) m_carBody = GetComponentInChildren<CarBody>(true);
  if (m_carBody && static_cast<int>(TireSmokePositions.size()) != m_carBody->wheelCount()) ApplyCarBody();
}

// Clears the wreck so that a car switched off as a wreck drives again when it is switched back on.
void CarPhysics::OnEnable() {
  if (!initialized) Initialize();
  isWrecked = false;
  wreckCause = WreckCause::None;
  StopAllEffects();
}

void CarPhysics::OnDisable() {
  StopAllEffects();
  StopAllDirt();
}

// The probes start 0.5 above the car's origin and are 0.6 long, so on an unscaled car they find
// ground down to 0.1 below the origin.
Vector3 CarPhysics::castPointLeft() const { return m_transform->TransformPoint({-carWidth, 0.5f, 0}); }
Vector3 CarPhysics::castPointRight() const { return m_transform->TransformPoint({carWidth, 0.5f, 0}); }
// Just below the centre of mass: at a height of 0.5 the push acts at 0.45, and the short arm of
// 0.05 makes the car lean only a little.
Vector3 CarPhysics::forcePointGrounded() const {
  Vector3 c = attachedRigidbody->centerOfMass();
  return m_transform->TransformPoint({c.x, 0.9f * c.y, c.z});
}
// DoUpdate uses this point when one side is down; in full flight it applies no grip. At a height
// of 0.5 the arm is 0.35, so grip rolls the car much harder.
Vector3 CarPhysics::forcePointAerial() const {
  Vector3 c = attachedRigidbody->centerOfMass();
  return m_transform->TransformPoint({c.x, 0.3f * c.y, c.z});
}
float CarPhysics::ForwardSpeed() const {
  if (!attachedRigidbody) return 0.0f;
  return Vector3::Dot(m_transform->forward(), attachedRigidbody->velocity());
}

// The first cause stays. isWrecked is public, so a car wrecked from outside keeps the cause None
// even if a rule fires later.
void CarPhysics::Wreck(WreckCause cause) {
  if (!isWrecked) wreckCause = cause;
  isWrecked = true;
}

void CarPhysics::DoUpdate() {
  if (!isActiveAndEnabled()) return;
  if (!initialized) Initialize();
  if (!attachedRigidbody) return;
  // A body applied while the car was not live is measured for its centre of mass now.
  if (m_carBody && m_carBody->centerOfMassPending()) m_carBody->ApplyCenterOfMass();
  Rigidbody& body = *attachedRigidbody;
  Transform& t = *m_transform;
  const float dt = Time::fixedDeltaTime();
  GraphicsManager* gm = GraphicsManager::instance;

  // 2. One-sided steering: towards the infield only.
  const float steer = controls.steer();

  // 3. Velocity in the car's frame: (lateral, vertical, forward).
  const Vector3 worldVelocity = body.velocity();
  // A working copy: changes to it reach the body only in step 10. Step 4 takes its full length, so
  // at a target of 20 the car must keep 15 m/s in all directions together and not roll backwards.
  Vector3 v = t.InverseTransformDirection(worldVelocity);

  // 4. Low speed.
  if (WreckIfSpeedLow && (v.z < 0 || v.sqrMagnitude() < (0.75f * speed) * (0.75f * speed))) Wreck(WreckCause::Slow);

  // 5. Ground probes under both sides.
  const Vector3 down = -t.up();
  // Only whether a probe hits matters, not where. The probes follow the car's own down, so on its
  // roof they point at the sky.
  RaycastHit hit;
  const bool leftHit = Physics::Raycast(castPointLeft(), down, hit, raycastLength, groundLayers);
  const bool rightHit = Physics::Raycast(castPointRight(), down, hit, raycastLength, groundLayers);
  groundedState = leftHit ? (rightHit ? GroundedState::Grounded : GroundedState::LeftOnly)
                          : (rightHit ? GroundedState::RightOnly : GroundedState::Aerial);

  if (groundedState == GroundedState::Aerial) {
    // A limit of 0 still counts and wrecks the car on its first step in the air.
    if (WreckIfAirborne >= 0) {
      WreckAirborneTimer += dt;
      if (WreckAirborneTimer > WreckIfAirborne) Wreck(WreckCause::Airborne);
    }
    StopAllSkids();
    StopAllDirt();
    // Oil wears off at half the ground rate here: a full amount of 1 lasts two seconds.
    oilAmount -= 0.5f * dt;
    if (oilAmount <= 0) StopAllOil();
  } else {
    // Contact on one side is enough to restart the airborne count.
    WreckAirborneTimer = 0;
    const bool leftDown = leftHit, rightDown = rightHit;

    // 6. Dirt thrown up while moving.
    if (v.sqrMagnitude() > 1) {
      // Only the dirt track throws dirt up (elsewhere every request answers with none).
      if (gm && RunState::isDirtTrack())
        for (size_t i = 0; i < DirtParticles.size(); ++i)
          DirtParticles[i] = gm->RequestDirt(DirtParticles[i], &t, TireSmokePositions[i], false);
      else if (gm)
        std::fill(DirtParticles.begin(), DirtParticles.end(), nullptr);
    } else {
      StopAllDirt();
    }

    // 7, 8. Skids and oil.
    FindWheelSides(leftDown, rightDown);
    // Runs before UpdateOil, so it sees the wheel flags of earlier steps: a wheel entering a spill
    // shows its oil one step later.
    UpdateSkids(worldVelocity, leftDown, rightDown);
    const bool inOil = UpdateOil(leftDown, rightDown);
    // Any wheel in a spill refills the oil to 1, which then lasts one second on the ground. The
    // unclamped value is kept for the grip below, and the wheel flags stay set until it runs out.
    const float o = inOil ? 1.0f : oilAmount - dt;
    oilAmount = std::max(0.0f, o);
    if (o <= 0) std::fill(wheelInOil.begin(), wheelInOil.end(), uint8_t{0});

    const Handling handling = CurrentHandling();
    // 9. Yaw and speed drive, only with both sides on the ground.
    if (groundedState == GroundedState::Grounded) {
      const Vector3 w = t.InverseTransformDirection(body.angularVelocity());
      // At 20 m/s, full lock and a scaling of 0.03 the target is 0.6 rad/s; a standing car does
      // not turn.
      const float target = steer * ForwardSpeed() * handling.rotationScaling;
      // The largest yaw change in one step, not per second: 0.03 * 0.05 * 20 = 0.03 rad/s, so
      // reaching 0.6 takes 20 steps.
      const float d = handling.rotationScaling * angularAcceleration * speed;
      const float yaw = w.y > target ? std::max(target, w.y - d) : std::min(target, w.y + d);
      // Pitch and roll rates go back unchanged, which leaves tipping to the physics.
      body.SetAngularVelocity(t.TransformDirection({w.x, yaw, w.z}));
      // Half the target speed per second, so a standing car needs two seconds to reach it. A wreck
      // gets no drive and coasts.
      if (!isWrecked) v.z = Mathf::MoveTowards(v.z, speed, dt * speed * 0.5f);
    }

    // 10. Grip against sideways sliding.
    body.SetVelocity(t.TransformDirection(v));
    // The sideways speed that grip can take away in this step: at 20 m/s, a 0.02 s step and the
    // paved values it is 0.02 * (20 + 20) = 0.8 m/s, or 0.2 in oil.
    const float g = (o > 0 ? 0.25f : 1.0f) * dt * (handling.baseGrip + std::max(0.0f, v.z) * handling.downforceGrip);
    const Vector3 forcePoint =
        groundedState == GroundedState::Grounded ? forcePointGrounded() : forcePointAerial();
    const Vector3 right = t.right();
    // With g at 0.8, a slide of 0.5 m/s is cancelled here, while one of 3 m/s only gets a push of
    // 0.8 against it and the car slides on.
    if (std::fabs(v.x) < g) {
      body.AddForceAtPosition(right * -v.x, forcePoint, ForceMode::VelocityChange);
      body.SetVelocity(t.TransformDirection({0, v.y, v.z}));
    } else {
      body.AddForceAtPosition(right * (-g * Mathf::Sign(v.x)), forcePoint, ForceMode::VelocityChange);
    }
  }

  // 11. A wrecked car smokes.
  if (isWrecked && gm) {
    if (m_carBody)
      Smoke = gm->RequestSmoke(Smoke, m_carBody->transform(), m_carBody->SmokePosition, false);
    else
      Smoke = gm->RequestSmoke(Smoke, &t, Vector3{0, 1, 2}, false);
  }

  // 12. The front wheels show the steering.
  if (m_carBody) m_carBody->SetSteer(steer);
}

void CarPhysics::UpdateSkids(Vector3 worldVelocity, bool leftDown, bool rightDown) {
  GraphicsManager* gm = GraphicsManager::instance;
  const Vector3 rearAxis = m_carBody ? m_carBody->RearWheelRight() : m_transform->right();
  const Vector3 frontAxis = m_carBody ? m_carBody->FrontWheelRight() : m_transform->right();
  // The factor makes 8 m/s across the wheel read as 1, the skid threshold: 10 m/s gives 1.25 and
  // smokes, 6 m/s gives 0.75 and does not. The front axis is measured apart from the rear, so one
  // pair can skid alone.
  const float rearSlide = std::fabs(Vector3::Dot(rearAxis, worldVelocity)) * 0.125f;
  const float frontSlide = std::fabs(Vector3::Dot(frontAxis, worldVelocity)) * 0.125f;
  skidAmount = 0;
  const size_t n = TireSmokePositions.size();
  for (size_t i = 0; i < n; ++i) {
    const int wheel = static_cast<int>(i);
    const Vector3 at = TireSmokePositions[i];
    // An oily wheel swaps its smoke for oil and leaves the loop early, so it does not count as
    // skidding.
    if (wheelInOil[i]) {
      if (gm) {
        OilEffects[i] = gm->RequestOil(OilEffects[i], m_transform, at, true);
        if (TireSmoke[i]) TireSmoke[i] = gm->PoolTireSmokeParticle(TireSmoke[i]);
      }
      continue;
    }
    const bool front = m_carBody && m_carBody->GetIsFrontWheel(wheel);
    const bool sideDown = m_wheelOnRight[i] ? rightDown : leftDown;
    if ((front ? frontSlide : rearSlide) > 1 && sideDown) {
      if (gm) TireSmoke[i] = gm->RequestTireSmoke(TireSmoke[i], m_transform, at, false);
      skidAmount += 1;
    } else if (gm && TireSmoke[i]) {
      TireSmoke[i] = gm->PoolTireSmokeParticle(TireSmoke[i]);
    }
    // An effect not held needs no giving back.
    if (gm && OilEffects[i]) OilEffects[i] = gm->PoolOilParticle(OilEffects[i]);
  }
  // Becomes the share of wheels that skid: two of four give 0.5.
  if (n > 0) skidAmount /= static_cast<float>(n);
}

void CarPhysics::FindWheelSides(bool leftDown, bool rightDown) {
  const size_t n = TireSmokePositions.size();
  if (m_wheelOnRight.size() != n) m_wheelOnRight.assign(n, 0);
  if (leftDown == rightDown) return;
  for (size_t i = 0; i < n; ++i) m_wheelOnRight[i] = m_carBody && m_carBody->GetIsRightWheel(static_cast<int>(i));
}

// Only sets wheel flags; DoUpdate clears them together once the oil has run out. The result tells
// whether a wheel is in a spill now, not whether one is still oily.
bool CarPhysics::UpdateOil(bool leftDown, bool rightDown) {
  if (!oilQuery || !oilQuery->AnyOilSpill()) return false;
  bool found = false;
  for (size_t i = 0; i < TireSmokePositions.size(); ++i) {
    const bool sideDown = m_wheelOnRight[i] ? rightDown : leftDown;
    if (sideDown && oilQuery->InOilSpill(m_transform->TransformPoint(TireSmokePositions[i]))) {
      wheelInOil[i] = 1;
      found = true;
    }
  }
  return found;
}

CarBody* CarPhysics::ReplaceBody(const Template& bodyTemplate, bool destroyOld) {
  if (!bodyTemplate) return nullptr;
  if (!initialized) Initialize();
  GameObject* made = Instantiate(bodyTemplate, transform());
  return ReplaceBodyWithSpawnedObject(made, destroyOld);
}

CarBody* CarPhysics::ReplaceBodyWithSpawnedObject(GameObject* bodyObject, bool destroyOld) {
  if (!bodyObject) return nullptr;
  if (!initialized) Initialize();
  CarBody* old = m_carBody;
  Transform* bt = bodyObject->transform();
  // The body is placed before ApplyCarBody, which measures the wheel positions relative to the
  // car.
  bt->SetParent(transform(), false);
  bt->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
  bodyObject->SetActive(true);
  CarBody* body = bodyObject->GetComponent<CarBody>();
  // Passing in the current body again must not destroy it. Without destroyOld the old body stays
  // where it is, and its fate is up to the caller.
  if (destroyOld && old && old != body) old->DestroyBody();
  m_carBody = body;
  ApplyCarBody();
  return body;
}

void CarPhysics::ApplyCarBody() {
  if (!m_transform) m_transform = transform();
  if (!attachedRigidbody) attachedRigidbody = GetComponent<Rigidbody>();
  // The body's wheel flags and pivots are needed to drive.
  if (m_carBody) m_carBody->Initialize();
  // Held effects go back to their pools before the arrays are overwritten, or their pointers would
  // be lost.
  if (!TireSmokePositions.empty()) {
    StopAllSkids();
    StopAllDirt();
    StopAllOil();
  }
  const size_t n = m_carBody ? m_carBody->wheels.size() : 0;
  TireSmoke.assign(n, nullptr);
  DirtParticles.assign(n, nullptr);
  OilEffects.assign(n, nullptr);
  wheelInOil.assign(n, 0);
  m_wheelOnRight.assign(n, 0);
  TireSmokePositions.assign(n, Vector3::zero());
  for (size_t i = 0; i < n; ++i) {
    // Wheel positions are kept in the car's frame at the height of its origin, so effects and oil
    // checks move with the car.
    Vector3 p = m_transform->InverseTransformPoint(m_carBody->wheels[i]->position());
    p.y = 0;
    TireSmokePositions[i] = p;
  }
  if (attachedRigidbody) {
    // Reset first, so that nothing of the previous body's centre of mass remains when the new one
    // has none to apply.
    attachedRigidbody->ResetCenterOfMass();
    if (m_carBody) m_carBody->ApplyCenterOfMass();
  }
  // A box 1.8 wide gives 0.9 and moves the ground probes out with it; without a box the earlier
  // width stays.
  if (m_carBody)
    if (const BoxCollider* box = m_carBody->GetComponentInChildren<BoxCollider>(true)) carWidth = box->size().x * 0.5f;
}

void CarPhysics::StopAllEffects() {
  skidAmount = 0;
  oilAmount = 0;
  if (GraphicsManager* gm = GraphicsManager::instance) {
    Fire = gm->PoolFireParticle(Fire);
    Smoke = gm->PoolSmokeParticle(Smoke);
  }
  StopAllSkids();
  StopAllOil();
  StopAllDirt();
}

void CarPhysics::StopAllSkids() {
  skidAmount = 0;
  GraphicsManager* gm = GraphicsManager::instance;
  if (!gm) return;
  for (ParticleSystem*& p : TireSmoke)
    if (p) p = gm->PoolTireSmokeParticle(p);
}

void CarPhysics::StopAllOil() {
  // Cleared before the manager check because the amount also weakens grip, which must recover in a
  // scene without effects too.
  oilAmount = 0;
  GraphicsManager* gm = GraphicsManager::instance;
  if (!gm) return;
  for (ParticleSystem*& p : OilEffects)
    if (p) p = gm->PoolOilParticle(p);
}

void CarPhysics::StopAllDirt() {
  GraphicsManager* gm = GraphicsManager::instance;
  if (!gm) return;
  for (ParticleSystem*& p : DirtParticles)
    if (p) p = gm->PoolDirtParticle(p);
}

}  // namespace ovalon
