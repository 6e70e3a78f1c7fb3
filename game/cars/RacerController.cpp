/*
 * Each physics step, FixedUpdate turns the sideways distance to a lane point ahead into steering
 * and hands it to CarPhysics, with the interceptors called around it. SetTheta places the car and
 * sets its lane; SetTrack changes the lane alone, and the steering then brings the car over. A hit
 * by the player starts takeDownTimer, and a wreck found before it runs out is scored. Shrink and
 * Freeze save what they change (mass, wreck flag) for UnShrink and UnFreeze to put back.
 * Initialize caches the components and has to run before m_transform is used.
 */
#include "game/cars/RacerController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/CarSounds.h"
#include "game/cars/PlayerHealth.h"
#include "game/cars/ObjectiveSource.h"
#include "game/cars/PowerupReceiver.h"
#include "game/cars/RacerControllerInterceptor.h"
#include "game/cars/RacerSpawner.h"
#include "game/core/MathExtension.h"
#include "game/core/RunState.h"
#include "game/core/TrackManager.h"
#include "game/customization/CarBody.h"
#include "game/events/RunEvents.h"
#include "game/presentation/GraphicsManager.h"
#include "game/presentation/SoundManager.h"

namespace ovalon {

float RacerController::thetaAhead() {
  return RunState::isDirtTrack() ? dirtThetaAhead : standardThetaAhead;
}

// Called from several entry points because a racer may be placed, hit or shrunk before its first
// physics step. The lookups run once, so a component added later is not picked up.
void RacerController::Initialize() {
  if (initialized) return;
  initialized = true;
  m_rigidbody = GetComponent<Rigidbody>();
  m_transform = transform();
  if (m_rigidbody) centerOfMass = m_rigidbody->centerOfMass();
  m_carPhysics = GetComponent<CarPhysics>();
  carSounds = GetComponent<CarSounds>();
}

// Without a track manager there is no random lane to draw, so the car keeps its present radii, as
// it does when none is asked for.
void RacerController::SetTheta(float theta, bool randomizeRadii, bool setToMaxSpeed) {
  if (randomizeRadii && TrackManager::instance) {
    const Ellipse lane = TrackManager::instance->GetRandomEllipse();
    SetTheta(theta, lane.xRadius, lane.zRadius, setToMaxSpeed);
  } else {
    SetTheta(theta, XRadius, ZRadius, setToMaxSpeed);
  }
}

void RacerController::SetTheta(float theta, float xRadius, float zRadius, bool setToMaxSpeed) {
  // 1.
  XRadius = xRadius;
  ZRadius = zRadius;
  Initialize();
  // 2.
  const float a = reversed ? -thetaAhead() : thetaAhead();
  // 3. Set the car down on the ground, facing the lane point ahead.
  const int groundLayers = m_carPhysics ? static_cast<int>(m_carPhysics->groundLayers) : Physics::DefaultRaycastLayers;
  RaycastHit hit;
  const Vector3 from{xRadius * std::cos(theta), 10.0f, zRadius * std::sin(theta)};
  // The ray starts at height 10 and is 11 long, so it finds ground down to height -1. On a miss
  // the car keeps its old pose, while lane, pit flag and speed are still updated.
  if (Physics::Raycast(from, Vector3::down(), hit, 11.0f, groundLayers)) {
    // The chord from the car's lane point to the one ahead. At theta 0 with radii 100 and 50 and 6
    // degrees ahead it is about (-0.55, 0, 5.23): mostly along z, bending slightly inwards.
    const Vector3 forward{(std::cos(theta + a) - std::cos(theta)) * xRadius, 0,
                          (std::sin(theta + a) - std::sin(theta)) * zRadius};
    m_transform->SetPositionAndRotation(hit.point + hit.normal * 0.025f,
                                        MathExtension::YLookRotation(forward, hit.normal));
  }
  // 4.
  if (const TrackManager* track = TrackManager::instance)
    inPits = xRadius < track->minXRadius || zRadius < track->minZRadius;
  // 5.
  if (setToMaxSpeed && m_rigidbody) {
    // Has to follow the placing above, since the velocity points along the car's new forward
    // direction.
    m_rigidbody->SetVelocity(m_transform->forward() * (m_carPhysics ? m_carPhysics->speed : 0.0f));
    m_rigidbody->SetAngularVelocity(Vector3::zero());
  }
  // 6.
  takeDownTimer = 0;
  // Ahead means less than half a turn further in rising theta: a racer at 5 and a player at 1
  // differ by 4, more than pi, so that racer counts as behind.
  if (TrackManager* track = TrackManager::instance)
    aheadOfPlayer = MathExtension::mod(theta - track->GetPlayerTheta(), 2.0f * Mathf::PI) < Mathf::PI;
}

void RacerController::RandomizePosition() {
  SetTheta(MathExtension::mod(Random::Range(0.0f, 2.0f * Mathf::PI), 2.0f * Mathf::PI), true, true);
}

void RacerController::SetTrack(float xRadius, float zRadius) {
  XRadius = xRadius;
  ZRadius = zRadius;
}

// Reads m_transform unchecked, so Initialize must have run. The position and the two average radii
// are the cache key; anything else the angle comes to depend on has to join the comparison.
float RacerController::trackTheta(const TrackManager& track) const {
  const Vector3 position = m_transform->position();
  // Compared bit for bit: -0 and 0 can give different angles.
  if (!m_thetaKnown || std::memcmp(&position, &m_thetaPosition, sizeof position) != 0 ||
      std::memcmp(&track.avgXRadius, &m_thetaXRadius, sizeof(float)) != 0 ||
      std::memcmp(&track.avgZRadius, &m_thetaZRadius, sizeof(float)) != 0) {
    m_theta = track.GetTheta(position);
    m_thetaPosition = position;
    m_thetaXRadius = track.avgXRadius;
    m_thetaZRadius = track.avgZRadius;
    m_thetaKnown = true;
  }
  return m_theta;
}

// A result of 1.5 means the lane point lies 1.5 m to the right, -1.5 as far to the left. With no
// track it is 0.
float RacerController::SteerTowardsLane() const {
  const TrackManager* track = TrackManager::instance;
  if (!track) return 0.0f;
  const Vector3 position = m_transform->position();
  const float theta = trackTheta(*track);
  const float ahead = reversed ? -thetaAhead() : thetaAhead();
  const Vector3 target = TrackManager::Evaluate(theta + ahead, XRadius, ZRadius);
  // Metres to the right of the car (its scale left out, so a shrunken car steers the same).
  return m_transform->InverseTransformDirection(target - position).x;
}

void RacerController::FixedUpdate() {
  // 1.
  Initialize();
  // An index loop that reads the size on each pass, so an interceptor may add another during its
  // call without leaving an invalid iterator.
  for (size_t i = 0; i < interceptors.size(); ++i) interceptors[i]->OnBeforeFixedUpdate();
  if (!m_carPhysics) return;
  // 2-3. A racer that has left the range round the player, or fallen below the world, goes back to the
  // spawner's pool.
  if (poolable && TrackManager::instance) {
    if (RacerSpawner* spawner = RacerSpawner::current) {
      const float theta = trackTheta(*TrackManager::instance);
      if (spawner->isOutOfRange(theta) || m_transform->position().y < kPoolHeight) {
        spawner->PoolRacer(gameObject());
        // The car is handed back at this point, so neither the drive nor the interceptors'
        // after-step call takes place in this step.
        return;
      }
    }
  }
  // 4. Aim at the lane point ahead (a car only ever turns towards the infield).
  CarControls controls = CarControls::FromSteer(SteerTowardsLane(), reversed);
  // 5. A wreck inside the takedown window is the player's takedown.
  if (m_carPhysics->isWrecked) {
    // The window is tested before it is shortened, and closed before scoring, so one wreck is not
    // counted again in the next step. The timer may run below zero; only values above zero count
    // as open.
    if (takeDownTimer > 0) {
      takeDownTimer = 0;
      ScoreTakedown();
    }
    controls.turn = 0;
  }
  // 6.
  takeDownTimer -= Time::fixedDeltaTime();
  // 7.
  m_carPhysics->controls = controls;
  m_carPhysics->DoUpdate();
  // 8.
  for (size_t i = 0; i < interceptors.size(); ++i) interceptors[i]->OnAfterFixedUpdate();
}

void RacerController::Update() {
  // The sponsor-objective marker over an AI car's body, while the run's deal wants this car.
  GraphicsManager* gm = GraphicsManager::instance;
  if (!gm) return;
  CarBody* body = m_carPhysics ? m_carPhysics->m_carBody : nullptr;
  // The held marker goes back to the manager with each request and the answer is stored, so a car
  // that stops being an objective can return its marker in the other branch.
  if (body && !gameObject()->CompareTag("Player") && ObjectiveSource::IsObjective(body))
    objectiveMarker = gm->RequestObjectiveMarker(objectiveMarker, body->transform());
  else if (objectiveMarker)
    objectiveMarker = gm->PoolMarker(objectiveMarker);
}

// Update no longer runs on a disabled racer, so the marker has to be given back here.
void RacerController::OnDisable() {
  if (objectiveMarker)
    if (GraphicsManager* gm = GraphicsManager::instance) objectiveMarker = gm->PoolMarker(objectiveMarker);
}

// Leaves the takedown window alone: callers set takeDownTimer to 0 first, or the same wreck could
// score twice.
void RacerController::ScoreTakedown() {
  ++takedownsScored;
  // The score awards the takedown, the deal hears of it.
  const bool metal = PlayerHealth::instance && PlayerHealth::instance->metal();
  RunEvents::Report(RacerWrecked{m_carPhysics ? m_carPhysics->m_carBody : nullptr, metal});
}

void RacerController::OnCollisionEnter(const Collision& collision) {
  if (!isActiveAndEnabled() || !collision.rigidbody) return;
  if (!collision.rigidbody->gameObject()->CompareTag("Player")) return;
  Initialize();
  if (m_carPhysics && !m_carPhysics->isWrecked) {
    // A further hit restarts the window at 3 seconds and does not add to it. A car that is already
    // wrecked opens none, so hitting a wreck earns nothing.
    takeDownTimer = kTakedownWindow;
    // A shrunken car is wrecked by the touch itself, and the next FixedUpdate scores it. This
    // comes before Freeze, which records the wreck flag to restore it on thawing.
    if (isShrunken) m_carPhysics->isWrecked = true;
  }
  // While the ice powerup runs, the player's touch freezes the car.
  if (const PowerupReceiver* powerups = PowerupReceiver::current; powerups && powerups->isIce()) Freeze(&collision);
}

void RacerController::OnMessage(std::string_view message) {
  if (message == "EnterPits") EnterPits();
  else if (message == "ExitPits") ExitPits();
}

// Only the lane and the speed change, so the car steers over to the pit lane and does not jump
// there. Without a spawner it keeps its speed.
void RacerController::EnterPits() {
  const TrackManager* track = TrackManager::instance;
  if (inPits || !track || !RunState::isPlaying() || gameObject()->CompareTag("Player")) return;
  if (RacerSpawner* spawner = RacerSpawner::current)
    if (m_carPhysics) m_carPhysics->speed = spawner->RandomPitSpeed();
  SetTrack(track->pitLaneXRadius, track->pitLaneZRadius);
}

void RacerController::ExitPits() {
  const TrackManager* track = TrackManager::instance;
  if (!inPits || !track) return;
  const Ellipse lane = track->GetRandomEllipse(0.0f, 0.5f);
  SetTrack(lane.xRadius, lane.zRadius);
}

// The early return protects originalMass: a car of mass 1000 drops to 64, and a second pass would
// save 64 as the original.
void RacerController::Shrink() {
  if (isShrunken) return;
  Initialize();
  isShrunken = true;
  if (m_carPhysics && m_carPhysics->m_carBody) m_carPhysics->m_carBody->isShrunken = true;
  if (m_rigidbody) originalMass = m_rigidbody->mass();
  m_transform->SetLocalScale({kShrinkScale, kShrinkScale, kShrinkScale});
  if (m_rigidbody) m_rigidbody->SetMass(originalMass * kShrinkMass);
  if (carSounds) carSounds->SetShrunken(true);
}

void RacerController::UnShrink() {
  if (!isShrunken) return;
  isShrunken = false;
  if (m_carPhysics && m_carPhysics->m_carBody) m_carPhysics->m_carBody->isShrunken = false;
  if (m_rigidbody) m_rigidbody->SetMass(originalMass);
  // The scale goes back to one and not to a saved value, so a racer's normal scale has to be one.
  m_transform->SetLocalScale(Vector3::one());
  if (carSounds) carSounds->SetShrunken(false);
}

// A touch on a frozen car returns at once, so it neither prolongs the freeze nor repeats the sound
// and the event.
void RacerController::Freeze(const Collision* collision) {
  if (isFrozen) return;
  Initialize();
  // The ice powerup's freeze sound where the cars first touched (at the car without a contact).
  if (const PowerupReceiver* powerups = PowerupReceiver::current)
    if (AudioClipPtr freeze = powerups->freezeClip())
      if (SoundManager* sounds = SoundManager::instance) {
        const bool touched = collision && collision->contactCount() > 0;
        sounds->PlayClipAtPoint(freeze,
                                touched ? collision->GetContact(0).point : m_transform->position());
      }
  GraphicsManager* gm = GraphicsManager::instance;
  if (gm) gm->SpawnIceExplosion(m_transform->position());
  // Set before the report, so a listener that calls Freeze again finds the car frozen and goes no
  // further.
  isFrozen = true;
  RunEvents::Report(RacerFrozen{this, m_carPhysics ? m_carPhysics->m_carBody : nullptr});
  if (!ice && gm && gm->iceBlockTemplate) ice = Instantiate(gm->iceBlockTemplate, m_transform)->transform();
  if (ice) {
    const CarBody* body = m_carPhysics ? m_carPhysics->m_carBody : nullptr;
    const Bounds b = body ? body->bounds() : Bounds(Vector3::zero(), Vector3::one());
    ice->SetLocalScale(b.size() + ICE_SIZE);
    // Lifting the block by half the margin puts the added height on top. For a unit-cube block and
    // a body 1 m high, the block is 1.2 m high and raised 0.1 m, so both bottoms stay level.
    ice->SetLocalPositionAndRotation(b.center + Vector3{0, ICE_SIZE.y * 0.5f, 0}, Quaternion::identity());
    ice->gameObject()->SetActive(true);
  }
  wreckState = m_carPhysics && m_carPhysics->isWrecked;
  // Only the car physics is switched off. This controller's FixedUpdate goes on, so the takedown
  // window keeps running down during the freeze.
  if (m_carPhysics) m_carPhysics->SetEnabled(false);
  m_unfreeze = StartRoutine(UnfreezeLater());
}

Routine RacerController::UnfreezeLater() {
  co_await WaitForSeconds(kFreezeSeconds);
  UnFreeze();
}

void RacerController::UnFreeze() {
  if (!isFrozen) return;
  isFrozen = false;
  if (m_carPhysics) {
    m_carPhysics->SetEnabled(true);
    // Written after enabling, so the flag recorded at the freeze wins over whatever enabling
    // leaves there.
    m_carPhysics->isWrecked = wreckState;
    m_carPhysics->controls = {0.0f, reversed};
    m_carPhysics->DoUpdate();
    // A car that froze intact but is wrecked or off the ground after this update counts as a
    // takedown if the window is open. A hit sets 3 seconds and the freeze takes 2, so about 1 is
    // left.
    if (takeDownTimer > 0 && !wreckState && (m_carPhysics->isWrecked || !m_carPhysics->isGrounded())) {
      takeDownTimer = 0;
      ScoreTakedown();
    }
  }
  // An inactive racer thaws without sound or burst, but its state above and its ice block below
  // are still reset.
  if (gameObject()->activeInHierarchy()) {
    if (const PowerupReceiver* powerups = PowerupReceiver::current)
      if (AudioClipPtr unfreeze = powerups->unfreezeClip())
        if (SoundManager* sounds = SoundManager::instance) sounds->PlayClipAtPoint(unfreeze, m_transform->position());
    if (GraphicsManager* gm = GraphicsManager::instance) gm->SpawnIceExplosion(m_transform->position());
  }
  if (ice) ice->gameObject()->SetActive(false);
}

// The order matters. Clearing the timer first keeps UnFreeze from scoring, stopping the routine
// keeps an old wait from ending a later freeze, and clearing wreckState makes UnFreeze return the
// car unwrecked.
void RacerController::ResetEffects(bool restTakedownTimer) {
  if (restTakedownTimer) takeDownTimer = 0;
  StopRoutine(m_unfreeze);
  m_unfreeze = {};
  wreckState = false;
  UnShrink();
  UnFreeze();
}

// A second add of the same interceptor is ignored, so it is called once per step. The list does
// not own its entries.
void RacerController::AddInterceptor(RacerControllerInterceptor* interceptor) {
  if (std::find(interceptors.begin(), interceptors.end(), interceptor) == interceptors.end())
    interceptors.push_back(interceptor);
}

void RacerController::RemoveInterceptor(RacerControllerInterceptor* interceptor) {
  interceptors.erase(std::remove(interceptors.begin(), interceptors.end(), interceptor), interceptors.end());
}

}  // namespace ovalon
