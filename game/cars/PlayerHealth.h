#pragma once
// The player's health pool and every rule that wrecks the player's car: hard contacts drain the health;
// running out of it, falling off the world, slowing to a crawl or facing the wrong way too long wrecks the
// car, and a wreck during a run ends the run.
#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "game/cars/CarPhysics.h"
#include "game/core/Singleton.h"

namespace ovalon {

class Collision;
class ScreenSwitch;
class Image;
class Rigidbody;
class Transform;
class UITransitionGroup;

class PlayerHealth : public Singleton<PlayerHealth> {
 public:
  static constexpr float minMassForDamage = 10.0f;
  static constexpr float damageScalingFactor = 0.007f;
  static constexpr float armor = 0.03f;
  // Contact normals pointing up more than this (in the car's frame) do no damage.
  static constexpr float kLandingNormalUp = 0.8f;
  static constexpr float kFallHeight = -5.0f;
  static constexpr float kWrongWaySeconds = 10.0f;

  float Health = 1.0f;
  float maxHealth = 1.0f;
  Transform* m_transform = nullptr;
  Rigidbody* m_rigidbody = nullptr;
  CarPhysics* m_carPhysics = nullptr;
  // Contacts do no damage; the low-speed and wrong-way rules are off.
  bool invincible = false;
  // Scraping along a wall: the layers that count as walls (scene data) and the health a second of contact
  // costs (tuning; 0: walls cost only their contact damage).
  int wallLayers = 0;
  float wallScrapePerSecond = 0.0f;
  // How many of the walls' colliders the car touches now.
  int wallContacts = 0;
  float defaultMass = 1.0f;
  // The run screens and the index of the run-ended screen among them (scene data).
  ScreenSwitch* m_gameplayCanvas = nullptr;
  int RunEndedMenu = 0;
  // The run screen's exit transition (the overlay leaving): the run-ended screen comes when it has played.
  // Without one the run-ended screen comes at once.
  ObjectRef<UITransitionGroup> transitionGroup;
  // The health display: the bar's fill and colour are worked out every frame; the icon pulses when low.
  Image* HealthBar = nullptr;
  Transform* HealthIcon = nullptr;
  float healthBarFill = 1.0f;
  Color healthBarColor;
  // Scene actions fired on a wreck during a run.
  std::vector<std::function<void()>> onWreck;
  // How long the car has faced against the camera.
  double backwardsTimer = 0.0;  // double: 500 steps of 0.02 s are not more than 10 s
  // Why the car was last wrecked.
  WreckCause lastWreckCause = WreckCause::None;

  // The metal powerup: no contact damage, and a car 100 times heavier.
  bool metal() const { return m_metal; }
  void SetMetal(bool metal);

  void Initialize() override;
  // Full health from the upgrades; the car is no longer wrecked and its effects stop.
  void RestoreHealth();
  void Heal(float amount);
  void SetHealth(float amount);
  // Wrecks the car; during a run also ends it and hands over to the run-ended screen once the run screen
  // has left. A car already wrecked by its own physics (airborne, too slow) keeps that cause.
  void Wreck(WreckCause cause = WreckCause::Health);

  // The damage one contact does to the player's car (before the invincible and metal rules).
  float ContactDamage(const Collision& collision) const;
  // The icon's pulse scale at a game clock value, for a bar fill below 0.2.
  static float PulseScale(double gameTime);

  void FixedUpdate() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionExit(const Collision& collision) override;
  bool IsWall(const Collision& collision) const;

 private:
  // After the exit transition: the run-ended screen, unless the run is no longer over (resumed, left).
  void ShowRunEnded();

  bool m_metal = false;
};

}  // namespace ovalon
