/*
 * Keeps the playback state of one source: a position in its main clip and a packed array of
 * one-shots, of which the first m_oneShotCount slots are live. The public calls change that state
 * at once, while time passes only in Advance, which the audio system calls with the frame's time
 * step. Play, Stop, SetTime and PlayOneShot raise m_serial, which the mix copies into the voices.
 * A source is on the system's list from enable to disable, and its place there is m_systemIndex.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"

namespace ovalon {

namespace {

std::atomic<uint64_t> g_nextSourceUid{1};

// A clip ends when less than half a sample of it is left (clock steps are floats summed frame by frame).
double EndOf(const AudioClip& clip) { return clip.endTime(); }

}  // namespace

AudioSource::AudioSource() : m_uid(g_nextSourceUid.fetch_add(1, std::memory_order_relaxed)) {}

AudioSource::~AudioSource() {
  // A source that was never registered must not touch instance(), which would create the system
  // just to remove nothing.
  if (m_systemIndex >= 0) AudioSystem::instance().Remove(this);
}

void AudioSource::OnEnableInternal() {
  AudioSystem::instance().Add(this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisableInternal() {
  Stop();
  AudioSystem::instance().Remove(this);
}

void AudioSource::OnDestroyInternal() {
  if (m_systemIndex >= 0) AudioSystem::instance().Remove(this);
}

void AudioSource::Play() {
  if (!clip) return;
  if (m_playing) m_time = 0.0;  // a restart; a stopped source starts where SetTime put it
  // SetTime may leave the position at the very end of the clip; without this the sound would
  // finish on its first Advance.
  if (m_time >= EndOf(*clip)) m_time = 0.0;
  m_playing = true;
  m_paused = false;
  ++m_serial;
}

void AudioSource::Stop() {
  m_playing = false;
  m_paused = false;
  m_time = 0.0;
  for (int i = 0; i < m_oneShotCount; ++i) m_oneShots[static_cast<size_t>(i)].clip.reset();
  m_oneShotCount = 0;
  ++m_serial;
}

void AudioSource::Pause() { m_paused = true; }

void AudioSource::UnPause() { m_paused = false; }

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot || oneShot->samples() == 0) return;
  size_t slot;
  if (m_oneShotCount < kMaxOneShots) {
    slot = static_cast<size_t>(m_oneShotCount++);
  } else {
    // All slots are taken, so the shot with the most elapsed seconds is replaced: with times 1.0,
    // 3.5 and 2.0 it is the second, however long its clip is.
    slot = 0;
    for (size_t i = 1; i < m_oneShots.size(); ++i) {
      if (m_oneShots[i].time > m_oneShots[slot].time) slot = i;
    }
  }
  OneShot& shot = m_oneShots[slot];
  shot.clip = oneShot;
  shot.time = 0.0;
  shot.volumeScale = volumeScale;
  shot.serial = ++m_serial;
}

bool AudioSource::isPlaying() const { return !m_paused && (m_playing || m_oneShotCount > 0); }

void AudioSource::SetTime(float seconds) {
  double length = clip ? clip->length() : 0.0;
  m_time = std::clamp(static_cast<double>(seconds), 0.0, length);
  ++m_serial;
}

bool AudioSource::isHeldByListenerPause() const { return AudioListener::pause && !ignoreListenerPause; }

float AudioSource::RolloffGain(AudioRolloffMode mode, float distance, float minDistance, float maxDistance) {
  // The floor keeps the logarithmic division away from zero. With distances 1 to 5, a sound at 3
  // gets 1 - 2/4 = 0.5 in linear mode and 1/3 in logarithmic mode.
  minDistance = std::max(minDistance, 1e-4f);
  maxDistance = std::max(maxDistance, minDistance);
  float d = std::clamp(distance, minDistance, maxDistance);
  if (mode == AudioRolloffMode::Linear) {
    return maxDistance > minDistance ? 1.0f - (d - minDistance) / (maxDistance - minDistance) : 1.0f;
  }
  return minDistance / d;
}

void AudioSource::Advance(double dt) {
  // Written as a negated test so that a NaN pitch holds the clock too, as zero and negative ones
  // do.
  if (m_paused || isHeldByListenerPause() || !(pitch > 0.0f)) return;
  const double step = dt * pitch;
  if (m_playing) {
    if (!clip || clip->samples() == 0) {
      m_playing = false;
      m_time = 0.0;
    } else {
      m_time += step;
      if (m_time >= EndOf(*clip)) {
        if (loop) {
          // The overshoot is kept so loops stay in time: a 2 s clip at 2.3 s goes on from 0.3 s.
          m_time = std::fmod(m_time, static_cast<double>(clip->length()));
          if (m_time >= EndOf(*clip)) m_time = 0.0;
        } else {
          m_playing = false;
          m_time = 0.0;
        }
      }
    }
  }
  for (int i = 0; i < m_oneShotCount;) {
    OneShot& shot = m_oneShots[static_cast<size_t>(i)];
    shot.time += step;
    if (shot.time >= EndOf(*shot.clip)) {
      shot.clip.reset();
      // The last live shot moves into the freed slot, and i stays put so that it gets its step in
      // this pass too.
      std::swap(shot, m_oneShots[static_cast<size_t>(--m_oneShotCount)]);
    } else {
      ++i;
    }
  }
}

}  // namespace ovalon
