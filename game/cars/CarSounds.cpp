#include "game/cars/CarSounds.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/CarPhysics.h"
#include "game/core/RunState.h"
#include "game/core/SceneScope.h"
#include "game/presentation/SoundManager.h"

namespace ovalon {

namespace {

// Each car's sounds draw from a generator seeded by the order the cars were made in their scene, so a run
// sounds the same every time it is played.
uint32_t g_carsMade = 0;
void ForgetCars(void*) { g_carsMade = 0; }
SceneScope g_carsScope{&ForgetCars};

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace

float CarSounds::Random01() {
  m_random ^= m_random << 13;
  m_random ^= m_random >> 17;
  m_random ^= m_random << 5;
  return static_cast<float>(m_random >> 8) / 16777215.0f;
}

float CarSounds::RandomBelow(float a, float b) {
  return a + (b - a) * static_cast<float>(static_cast<double>(Random01()) * (16777215.0 / 16777216.0));
}

void CarSounds::Awake() {
  g_carsScope.BindTo(scene());
  m_random = (++g_carsMade) * 2654435761u ^ 0x5bd1e995u;
  if (m_random == 0) m_random = 1;
  if (!m_carPhysics) m_carPhysics = GetComponent<CarPhysics>();
  MakeSources();
}

void CarSounds::MakeSources() {
  if (engineSource) return;
  const SoundManager* manager = SoundManager::instance;
  auto make = [&](const AudioClipPtr& clip) {
    AudioSource* source = manager ? manager->AddGameplaySource(*gameObject())
                                  : SoundManager::AddPositionalSource(*gameObject(), nullptr);
    source->loop = true;
    source->volume = 0.0f;
    source->playOnAwake = false;
    source->clip = clip;
    return source;
  };
  m_routed = manager != nullptr;
  // The engine's clip comes with the body.
  engineSource = make(nullptr);
  skidmarkSource = make(SkidMarkSound);
  oilSource = make(OilSound);
  dirtSource = make(DirtSound);
}

void CarSounds::OnEnable() {
  targetPitch = minEnginePitchMultiplier + (1.0f - minEnginePitchMultiplier) * Random01();
  pitchRate = 0.01f + 0.04f * Random01();
  if (!skidmarkSource->clip) skidmarkSource->clip = SkidMarkSound;
  if (!oilSource->clip) oilSource->clip = OilSound;
  if (!dirtSource->clip) dirtSource->clip = DirtSound;
  for (AudioSource* source : {engineSource, skidmarkSource, oilSource, dirtSource}) source->Play();
  if (carSound.clip) engineSource->pitch = targetPitch * maxEnginePitch();
}

void CarSounds::SetShrunken(bool shrunken) {
  if (shrunken == m_isShrunken) return;
  m_isShrunken = shrunken;
  const float factor = shrunken ? 2.0f : 0.5f;
  for (AudioSource* source : {engineSource, skidmarkSource, oilSource, dirtSource})
    if (source) source->pitch *= factor;
}

void CarSounds::Update() {
  if (!m_carPhysics || !m_carPhysics->m_carBody) return;
  // A car made before the sound manager was there joins its channel once it is.
  if (!m_routed && SoundManager::instance) {
    for (AudioSource* source : {engineSource, skidmarkSource, oilSource, dirtSource})
      source->outputAudioMixerGroup = SoundManager::instance->gameplay;
    m_routed = true;
  }
  const float dt = Time::deltaTime();
  // Loops whose clips were set after the car was made start now.
  auto join = [](AudioSource* source, const AudioClipPtr& clip) {
    if (source->clip || !clip) return;
    source->clip = clip;
    source->Play();
  };
  join(skidmarkSource, SkidMarkSound);
  join(oilSource, OilSound);
  join(dirtSource, DirtSound);

  // 1. A new body brings its own engine.
  const CarBody::EngineSoundSettings& body = m_carPhysics->m_carBody->EngineSound;
  if (body.clip != engineSource->clip) {
    carSound = body;
    engineSource->clip = body.clip;
    engineSource->Play();
    engineSource->volume = carSound.maxVolume;
  }

  // 2. The gear: the target climbs at its rate and drops back to the bottom when it tops out.
  const float top = maxEnginePitch();
  if (m_carPhysics->isWrecked) {
    targetPitch = 0.0f;
  } else {
    if (targetPitch < minEnginePitchMultiplier) targetPitch = RandomBelow(minEnginePitchMultiplier, 1.0f);
    targetPitch += pitchRate * dt;
    if (engineSource->pitch < minEnginePitchMultiplier * top)
      engineSource->pitch = (minEnginePitchMultiplier + (1.0f - minEnginePitchMultiplier) * Random01()) * top;
    if (targetPitch > 1.0f) {
      targetPitch = minEnginePitchMultiplier;
      pitchRate = RandomBelow(0.01f, 0.05f);
    }
  }
  // 3. The engine follows, never faster than the glide.
  engineSource->pitch = MoveTowards(engineSource->pitch, targetPitch * top, pitchGlidePerSecond * dt);

  // 4. Tyres: a squeal on tarmac; on dirt a rumble that grows with speed and with the slide.
  const float skid = std::clamp(m_carPhysics->skidAmount, 0.0f, 1.0f);
  if (RunState::isDirtTrack()) {
    const Rigidbody* rigidbody = m_carPhysics->attachedRigidbody;
    const float speedSquared = rigidbody ? rigidbody->velocity().sqrMagnitude() : 0.0f;
    skidmarkSource->volume = 0.0f;
    dirtSource->volume =
        0.5f * std::clamp(speedSquared / (dirtFullSpeed * dirtFullSpeed), 0.0f, 1.0f) + 0.5f * skid;
  } else {
    skidmarkSource->volume = skid;
    dirtSource->volume = 0.0f;
  }
  // 5. Oil on the tyres.
  oilSource->volume = std::clamp(m_carPhysics->oilAmount, 0.0f, 1.0f);
}

}  // namespace ovalon
