/*
 * Turns decibel settings into linear gains along a tree of groups. A mixer maps exposed parameter
 * names to groups, and setting one stores both the decibels and the matching gain in the group.
 * gain() then multiplies the stored gains up to the master, so a change higher up takes effect at
 * the next call without any update below.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

namespace ovalon {

float AudioMixerGroup::DbToGain(float dB) {
  // Written as a negated test so that NaN also ends up as silence. -80 gives 0, -20 gives 0.1.
  if (!(dB > kSilentDb)) return 0.0f;
  return std::pow(10.0f, dB / 20.0f);
}

float AudioMixerGroup::GainToDb(float gain) {
  if (!(gain > 0.0f)) return kSilentDb;
  return std::fmax(kSilentDb, 20.0f * std::log10(gain));
}

AudioMixerGroup::AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent, AudioMixer* mixer)
    : m_name(std::move(name)), m_parent(std::move(parent)), m_mixer(mixer) {}

bool AudioMixerGroup::SetFloat(std::string_view parameter, float value) {
  if (parameter != "Volume") return false;
  SetVolumeDb(value);
  return true;
}

bool AudioMixerGroup::GetFloat(std::string_view parameter, float& value) const {
  if (parameter != "Volume") return false;
  value = m_volumeDb;
  return true;
}

void AudioMixerGroup::SetVolumeDb(float dB) {
  m_volumeDb = dB;
  m_ownGain = DbToGain(dB);
}

float AudioMixerGroup::gain() const {
  float g = m_ownGain;
  // With this group at -20 dB and its parent at -20 dB, the result is 0.1 x 0.1 = 0.01.
  for (const AudioMixerGroup* p = m_parent.get(); p; p = p->m_parent.get()) g *= p->m_ownGain;
  return g;
}

AudioMixer::AudioMixer(std::string name) : m_name(std::move(name)) {
  // The master must stay first, because master() returns the front of the list.
  m_groups.push_back(std::make_shared<AudioMixerGroup>("Master", nullptr, this));
  m_exposed.push_back({"MasterVolume", m_groups.front()});
}

AudioMixer::~AudioMixer() {
  // Groups are shared and can outlive the mixer, so their back pointer is cleared here.
  for (const AudioMixerGroupPtr& g : m_groups) g->m_mixer = nullptr;
}

AudioMixerGroupPtr AudioMixer::CreateGroup(std::string name, const AudioMixerGroupPtr& parent) {
  // For an existing name the given parent is ignored and the group stays where it is.
  if (AudioMixerGroupPtr existing = FindGroup(name)) return existing;
  auto group = std::make_shared<AudioMixerGroup>(name, parent ? parent : master(), this);
  m_groups.push_back(group);
  // The name is moved only here, after the group has taken its copy.
  m_exposed.push_back({std::move(name) + "Volume", group});
  return group;
}

AudioMixerGroupPtr AudioMixer::FindGroup(std::string_view name) const {
  for (const AudioMixerGroupPtr& g : m_groups) {
    if (g->name() == name) return g;
  }
  return nullptr;
}

void AudioMixer::ExposeVolume(const AudioMixerGroupPtr& group, std::string parameter) {
  for (Exposed& e : m_exposed) {
    if (e.parameter == parameter) {
      // Repoints the entry, since FindExposed returns the first match and would never reach a
      // second one.
      e.group = group;
      return;
    }
  }
  m_exposed.push_back({std::move(parameter), group});
}

const AudioMixer::Exposed* AudioMixer::FindExposed(std::string_view parameter) const {
  for (const Exposed& e : m_exposed) {
    if (e.parameter == parameter) return &e;
  }
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
  const Exposed* e = FindExposed(parameter);
  if (!e) return false;
  e->group->SetVolumeDb(value);
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
  const Exposed* e = FindExposed(parameter);
  if (!e) return false;
  value = e->group->volumeDb();
  return true;
}

}  // namespace ovalon
