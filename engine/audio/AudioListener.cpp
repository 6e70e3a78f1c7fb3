/*
 * Registers a listener with the audio system while it is enabled, and removes it again on
 * destruction, whichever state it was in.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace ovalon {

bool AudioListener::pause = false;
float AudioListener::volume = 1.0f;

AudioListener::~AudioListener() { AudioSystem::instance().Remove(this); }

void AudioListener::OnEnableInternal() { AudioSystem::instance().Add(this); }

void AudioListener::OnDisableInternal() { AudioSystem::instance().Remove(this); }

}  // namespace ovalon
