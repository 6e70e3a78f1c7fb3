#pragma once
// The AI driver of a car (every racer, and the player's car during countdowns and the demonstration drive):
// it follows one ellipse of the track by aiming at a point a fixed angle ahead. It also keeps the racer's
// state the game's rules need: whether it counts as ahead of the player, the takedown window opened by the
// player's hits, and the shrink and freeze effects.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

namespace ovalon {

class CarPhysics;
class CarSounds;
class Collision;
class ParticleSystem;
class RacerControllerInterceptor;
class Rigidbody;
class TrackManager;

class RacerController : public Behaviour {
 public:
  static constexpr float standardThetaAhead = 0.10471976f;  // pi / 30, 6 degrees
  static constexpr float dirtThetaAhead = 0.20943952f;      // pi / 15, 12 degrees
  // The margin added around the car's bounds for the ice block.
  static constexpr Vector3 ICE_SIZE{0.2f, 0.2f, 0.2f};
  static constexpr float kTakedownWindow = 3.0f;
  static constexpr float kFreezeSeconds = 2.0f;
  static constexpr float kShrinkScale = 0.4f;
  static constexpr float kShrinkMass = 0.064f;  // 0.4 cubed
  static constexpr float kPoolHeight = -10.0f;

  std::vector<RacerControllerInterceptor*> interceptors;
  // Drives towards falling theta (clockwise).
  bool reversed = false;
  Rigidbody* m_rigidbody = nullptr;
  Transform* m_transform = nullptr;
  Vector3 centerOfMass{};
  CarPhysics* m_carPhysics = nullptr;
  // The spawner may take the car back when it leaves range.
  bool poolable = true;
  // The racer's lane.
  float XRadius = 0.0f, ZRadius = 0.0f;
  // The lane lies inside the inner edge of the track.
  bool inPits = false;
  bool initialized = false;
  bool aheadOfPlayer = false;
  // Time left in which a wreck of this car counts as the player's takedown.
  float takeDownTimer = 0.0f;
  CarSounds* carSounds = nullptr;
  bool isShrunken = false;
  float originalMass = 1.0f;
  bool isFrozen = false;
  // The ice block shown around a frozen car, made on the first freeze.
  Transform* ice = nullptr;
  // Whether the car was wrecked when it froze.
  bool wreckState = false;
  ParticleSystem* objectiveMarker = nullptr;
  // Takedowns this racer has scored for the player.
  int takedownsScored = 0;

  // The look-ahead angle of the current mode.
  static float thetaAhead();

  void Initialize();
  void SetTheta(float theta, bool randomizeRadii, bool setToMaxSpeed);
  void SetTheta(float theta, float xRadius, float zRadius, bool setToMaxSpeed);
  void RandomizePosition();
  // Changes the lane without moving the car.
  void SetTrack(float xRadius, float zRadius);
  void EnterPits();
  void ExitPits();
  void Shrink();
  void UnShrink();
  void Freeze(const Collision* collision);
  void UnFreeze();
  void ResetEffects(bool restTakedownTimer);
  void AddInterceptor(RacerControllerInterceptor* interceptor);
  void RemoveInterceptor(RacerControllerInterceptor* interceptor);

  // The steering towards the lane point ahead of the car (metres to the right of the car).
  float SteerTowardsLane() const;
  // The car's angle round the track (TrackManager::GetTheta of its position). The driver, the overtake check
  // and the bots all ask in the same physics step while the car stands still, so the angle is kept until the
  // car or the track's shape moves.
  float trackTheta(const TrackManager& track) const;

  void FixedUpdate() override;
  void Update() override;
  void OnDisable() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnMessage(std::string_view message) override;

 private:
  void ScoreTakedown();
  Routine UnfreezeLater();
  RoutineHandle m_unfreeze;
  // What trackTheta last worked out, and from what.
  mutable bool m_thetaKnown = false;
  mutable float m_theta = 0.0f;
  mutable Vector3 m_thetaPosition{};
  mutable float m_thetaXRadius = 0.0f, m_thetaZRadius = 0.0f;
};

}  // namespace ovalon
