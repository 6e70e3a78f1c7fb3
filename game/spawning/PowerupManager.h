#pragma once
// The powerups the player holds: five slots, each with its powerup's timer, and the eight effects a collected
// box starts (repair, metal, bomb, shrink, multiplier, ice, magnet, turbo). The manager installs itself as the
// receiver collected boxes hand their powerup to, and undoes every effect when the game flow resets the run.
//
// Each effect is a routine on its own clock; the slot timers only drive the display and the metal look, and
// count down over the same time so both end together. A slot stays visible for a second after its time is up.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Routine.h"
#include "game/cars/PowerupReceiver.h"
#include "game/core/Singleton.h"
#include "game/spawning/PowerupTypes.h"

namespace ovalon {

class AudioSource;
class CarPhysics;
class GameObject;
class Material;
class MeshRenderer;
class ParticleSystem;
class Texture;
class TurboStretch;

class PowerupManager : public Singleton<PowerupManager>, public PowerupReceiver {
 public:
  static constexpr int PowerupCount = 5;
  // The slot time of the powerups that act at once (repair, bomb, shrink).
  static constexpr float NoBarTimer = 1.0f;
  // A shrunken racer's scale and mass factor.
  static constexpr float shrinkScale = 0.4f;
  static constexpr float shrinkMass = 0.064f;
  // The bomb and the shrink go off this long after the pickup; the bomb's bonus comes a second later.
  static constexpr float kBlastDelay = 0.5f;
  static constexpr float kBombBonusDelay = 1.0f;
  // The turbo: its run-up before the boost, the boosted target speed, and how long the car stays heavy and
  // invincible after the boost.
  static constexpr float kTurboRunUp = 0.5f;
  static constexpr float kTurboSpeed = 75.0f;
  static constexpr float kTurboCoolDown = 2.0f;
  // After the boost the car sheds the speed above its target at this rate (m/s per second), whether or not
  // its wheels are on the ground: a car that left the road during the boost comes back to its speed too.
  static constexpr float kTurboShedRate = 20.0f;
  // The metal look's blend runs slightly past both ends so the shader reaches either look fully.
  static constexpr float kBlendLow = -0.01f;
  static constexpr float kBlendHigh = 1.01f;

  // ---- Scene data (every one optional) ----
  AudioClipPtr MetalReverse;
  std::shared_ptr<Texture> MetalReflection;
  float minExplosionForce = 2.0f;
  float maxExplosionForce = 10.0f;
  AudioClipPtr multiplierReverse;
  // Read by the racers as they freeze and thaw.
  AudioClipPtr freezeSound, unfreezeSound;
  ParticleSystem* playerIceParticles = nullptr;
  AudioClipPtr iceReverse;
  AudioClipPtr MagnetEnd, MagnetLoop;
  ParticleSystem* magnetParticles = nullptr;
  MeshRenderer* magnetWave = nullptr;
  std::vector<ParticleSystem*> turboParticles;
  MeshRenderer* turboCone = nullptr;
  TurboStretch* turboStretchEffect = nullptr;
  AudioClipPtr turboMainSound, turboEndSound;
  // The player's car (the rig sets it; without it the player's health and controller are asked).
  GameObject* playerCar = nullptr;

  // ---- State ----
  std::array<PowerupTypes, PowerupCount> activePowerups{};
  float metalVisualTime = 0.0f;
  // Seconds left per slot; -1 when free.
  std::array<float, PowerupCount> powerupTimers{};
  // The full time each slot started with (its upgrade value when the powerup was taken), for the time bars;
  // 0 for the powerups without a bar.
  std::array<float, PowerupCount> powerupDurations{};


  // The upgrade values of the run, read from the save store at every reset (upgrades are bought between
  // runs), so that taking a powerup reads no stored setting.
  struct Upgrades {
    float repairStrength = 0, metalDuration = 0, boomChance = 0, shrinkChance = 0, multiplierDuration = 0;
    int multiplierMax = 1;
    float freezeDuration = 0, magnetDuration = 0, turboDuration = 0;
  } upgrades;

  RoutineHandle metalRunning, bombRunning, shrinkRunning, multiplierRunning, freezeRunning, magnetRunning,
      turboRunning;
  AudioSource* turboSound = nullptr;

  PowerupManager();
  ~PowerupManager() override;

  // ---- Receiver ----
  void AcquirePowerup(int powerup) override;
  // The effects running now (the rest of the game reads them through the receiver).
  bool isMagnet() const override { return m_magnet; }
  bool isIce() const override { return m_ice; }
  bool isMetal() const { return m_metal; }
  bool isTurbo() const { return m_turbo; }
  AudioClipPtr freezeClip() const override { return freezeSound; }
  AudioClipPtr unfreezeClip() const override { return unfreezeSound; }

  // The powerup in slot `index` (None out of range).
  PowerupTypes ActivePowerupID(int index) const;
  // Ends every effect at once and empties the slots; reads the upgrade values for what comes next.
  void ResetPowerups();
  void ReadUpgrades();

  void Awake() override;
  void Initialize() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  bool m_metal = false, m_ice = false, m_magnet = false, m_turbo = false;
  // What the turbo does to the car's motion each physics step: nothing, hold the boosted car on the ground,
  // or bring it back down to its target speed after the boost.
  enum class Boost { None, Driving, Shedding };
  Boost m_boost = Boost::None;
  void Apply(PowerupTypes type, int slot);
  CarPhysics* PlayerPhysics() const;
  Material* CarMaterial() const;
  void SetPlayerMetal(bool metal) const;
  void SetPlayerInvincible(bool invincible) const;
  void SetSpeedControl(bool control) const;
  void UpdateMetalLook(int slot);
  void ShowNormalLook() const;
  static std::string_view MetalShader();
  void PlayClip(const AudioClipPtr& clip) const;
  void PlayOnTurboSound(const AudioClipPtr& clip) const;
  void StopAndClear(ParticleSystem* system) const;

  Routine Metal(float duration);
  Routine Bomb(float chance);
  Routine Shrink(float chance);
  Routine Multiplier(int multiplier, float delay);
  Routine Ice(float duration);
  Routine Magnet(float duration);
  Routine Turbo(float duration);

  // The car material's shader before it took the metal look.
  std::string m_normalShader;
};

}  // namespace ovalon
