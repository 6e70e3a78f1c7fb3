/*
 * Keeps the lists of enabled sources and listeners and turns them into device voices each frame.
 * OnUpdate moves the sources' clocks, then OnLateUpdate rebuilds the voice list from scratch and
 * submits it. The voices point at clips held by the sources, so they describe one frame only.
 * There is always a device, a null one when no other is set, so m_device needs no null checks.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace ovalon {

namespace {

// Voice keys: the source's id above, 0 for its clip and 1 + the serial of each one-shot below.
constexpr int kKeyShift = 25;
// Source 3 has key 3 << 25 for its clip, and its one-shot with serial 5 has that plus 6. The added
// 1 keeps one-shots off the clip's 0, and the largest value, 2^24, still fits below the id.
constexpr uint64_t kSerialMask = (uint64_t{1} << 24) - 1;

bool MoreImportant(const AudioVoice& a, const AudioVoice& b) {
  if (a.priority != b.priority) return a.priority < b.priority;
  return a.gain > b.gain;
}

}  // namespace

AudioSystem& AudioSystem::instance() {
  // Never destroyed: sources and listeners freed late in shutdown still find it.
  static AudioSystem* system = new AudioSystem();
  return *system;
}

AudioSystem::AudioSystem() : m_device(std::make_unique<NullAudioDevice>()) {
  m_sources.reserve(256);
  m_listeners.reserve(4);
  m_voices.reserve(256);
}

void AudioSystem::EnsureRegistered() {
  if (m_registered) return;
  m_registered = true;
  Engine::AddSystem(this, kOrder);
}

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
  // The outgoing device gets an empty list before it is replaced.
  m_device->Submit({});
  m_device = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

void AudioSystem::Add(AudioSource* source) {
  EnsureRegistered();
  if (source->m_systemIndex >= 0) return;
  source->m_systemIndex = static_cast<int>(m_sources.size());
  m_sources.push_back(source);
}

void AudioSystem::Remove(AudioSource* source) {
  int index = source->m_systemIndex;
  // Makes a second removal harmless, as when a source is disabled and then destroyed.
  if (index < 0 || index >= static_cast<int>(m_sources.size()) || m_sources[static_cast<size_t>(index)] != source) {
    return;
  }
  AudioSource* last = m_sources.back();
  m_sources[static_cast<size_t>(index)] = last;
  last->m_systemIndex = index;
  m_sources.pop_back();
  // Has to come last: when the source is itself the last entry, the line that moves the last entry
  // has just written the index back into it.
  source->m_systemIndex = -1;
}

void AudioSystem::Add(AudioListener* listener) {
  EnsureRegistered();
  if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end()) {
    m_listeners.push_back(listener);
  }
}

void AudioSystem::Remove(AudioListener* listener) {
  auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
  // Erasing keeps the order, since the front listener is the one that hears.
  if (it != m_listeners.end()) m_listeners.erase(it);
}

// The step passed in is ignored for the unscaled one, so time scaling doesn't change the speed of
// sound.
void AudioSystem::OnUpdate(float) { Advance(Time::unscaledDeltaTime()); }

void AudioSystem::OnLateUpdate() {
  // Into silence nothing is mixed: the sources' clocks still run (Advance), which is all the game reads.
  if (m_device->isOpen()) {
    Mix();
  } else if (!m_voices.empty()) {
    m_voices.clear();
    m_device->Submit({});
  }
}

void AudioSystem::OnReset() {
  // The indexes are reset before the list is dropped, so surviving sources can be added again and
  // a late Remove does nothing.
  for (AudioSource* s : m_sources) s->m_systemIndex = -1;
  m_sources.clear();
  m_listeners.clear();
  m_voices.clear();
  m_device->Submit({});
  AudioListener::pause = false;
  AudioListener::volume = 1.0f;
}

void AudioSystem::Advance(double dt) {
  if (!(dt > 0.0)) return;
  for (AudioSource* s : m_sources) {
    if (s->hasSound()) s->Advance(dt);
  }
}

void AudioSystem::Mix() {
  m_voices.clear();
  Vector3 earPosition;
  Quaternion earRotationInverse;
  if (const AudioListener* ear = listener()) {
    earPosition = ear->transform()->position();
    earRotationInverse = Quaternion::Inverse(ear->transform()->rotation());
  }
  const float listenerVolume = std::max(0.0f, AudioListener::volume);

  for (const AudioSource* s : m_sources) {
    // A source paused by itself gives no voice, while one held by the listener pause still gets
    // one, marked as paused.
    if (!s->hasSound() || s->m_paused) continue;
    float gain = s->mute ? 0.0f : std::max(0.0f, s->volume) * listenerVolume;
    if (s->outputAudioMixerGroup) gain *= s->outputAudioMixerGroup->gain();

    Vector3 direction;
    float pan = 0.0f;
    const float blend = std::clamp(s->spatialBlend, 0.0f, 1.0f);
    if (blend > 0.0f) {
      Vector3 offset = s->transform()->position() - earPosition;
      float distance = offset.magnitude();
      float rolloff = AudioSource::RolloffGain(s->rolloffMode, distance, s->minDistance, s->maxDistance);
      // Blends between full gain and the rolloff: a rolloff of 0.2 at blend 0.5 gives 0.6.
      gain *= 1.0f + (rolloff - 1.0f) * blend;
      // Right at the ear there is no direction to divide out, so the pan stays 0. Elsewhere a
      // spread of 90 degrees at full blend leaves a pan of 0.75.
      if (distance > 1e-4f) {
        direction = earRotationInverse * (offset / distance);
        pan = blend * (1.0f - std::clamp(s->spread, 0.0f, 360.0f) / 360.0f);
      }
    }
    if (!(gain > 0.0f)) continue;  // inaudible sounds keep their clock but take no voice

    AudioVoice v;
    v.gain = gain;
    v.pitch = s->pitch;
    v.direction = direction;
    v.pan = pan;
    v.paused = s->isHeldByListenerPause();
    v.priority = s->priority;
    if (s->m_playing && s->clip) {
      v.key = s->m_uid << kKeyShift;
      v.serial = s->m_serial;
      v.clip = s->clip.get();
      v.time = static_cast<float>(s->m_time);
      v.loop = s->loop;
      m_voices.push_back(v);
    }
    for (int i = 0; i < s->m_oneShotCount; ++i) {
      const AudioSource::OneShot& shot = s->m_oneShots[static_cast<size_t>(i)];
      // Copies the shared gain, pitch and placement, which are filled in even when the main clip
      // isn't playing.
      AudioVoice o = v;
      o.key = (s->m_uid << kKeyShift) | (1 + (shot.serial & kSerialMask));
      o.serial = shot.serial;
      o.clip = shot.clip.get();
      o.time = static_cast<float>(shot.time);
      o.loop = false;
      o.gain = gain * std::max(0.0f, shot.volumeScale);
      m_voices.push_back(o);
    }
  }

  const size_t limit = static_cast<size_t>(std::max(0, m_device->maxVoices()));
  if (m_voices.size() > limit) {
    // Partitions first so that only the voices that are kept need sorting; within the limit the
    // list stays in source order.
    std::nth_element(m_voices.begin(), m_voices.begin() + static_cast<std::ptrdiff_t>(limit), m_voices.end(),
                     MoreImportant);
    m_voices.resize(limit);
    std::sort(m_voices.begin(), m_voices.end(), MoreImportant);
  }
  m_device->Submit(m_voices);
}

}  // namespace ovalon
