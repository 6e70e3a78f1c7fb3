#pragma once
// The sounds of one car, driven by its physics: four looping sources on the gameplay channel. The engine's
// pitch climbs slowly through a "gear" and drops back when it tops out, as if the car changed up; a wrecked
// engine glides down to silence. The tyre squeal follows the skidding wheels on tarmac, the dirt rumble the
// car's speed and slides on dirt, the slither the oil on the tyres. A shrunk car sounds an octave higher.
//
// The sounds' chance (where a gear starts, how fast it climbs) comes from a generator of their own, so
// hearing a run never changes how it goes.
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "game/customization/CarBody.h"

namespace ovalon {

class AudioSource;
class CarPhysics;

class CarSounds : public Behaviour {
 public:
  // The lowest engine pitch of a gear, as a fraction of the highest.
  static constexpr float minEnginePitchMultiplier = 0.75f;
  // How fast the engine's pitch may move towards its target, per second.
  static constexpr float pitchGlidePerSecond = 0.5f;
  // The speed (m/s) at which the dirt rumble is loudest from speed alone.
  static constexpr float dirtFullSpeed = 16.0f;

  CarPhysics* m_carPhysics = nullptr;
  // The loops by the wheels (scene data).
  AudioClipPtr SkidMarkSound, OilSound, DirtSound;
  AudioSource* engineSource = nullptr;
  AudioSource* skidmarkSource = nullptr;
  AudioSource* oilSource = nullptr;
  AudioSource* dirtSource = nullptr;
  // The engine sound of the body the car wears now.
  CarBody::EngineSoundSettings carSound;
  // Where the engine's pitch is heading, as a fraction of the highest pitch, and how fast that rises.
  float targetPitch = 0.0f;
  float pitchRate = 0.05f;
  bool m_isShrunken = false;

  // The highest engine pitch: the body's, doubled while the car is shrunk.
  float maxEnginePitch() const { return carSound.maxPitch * (m_isShrunken ? 2.0f : 1.0f); }
  // The car shrinks (true) or grows back (false): every sound goes up or down an octave.
  void SetShrunken(bool shrunken);
  bool isShrunken() const { return m_isShrunken; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void MakeSources();
  // A value in [0, 1] from the sounds' own generator.
  float Random01();
  // In [a, b): the end excluded.
  float RandomBelow(float a, float b);

  uint32_t m_random = 1;
  bool m_routed = false;
};

}  // namespace ovalon
