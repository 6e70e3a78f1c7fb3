/*
 * Turns an object's activity and a behaviour's enabled flag into matched OnEnable and OnDisable
 * calls, and ties routines to the component that starts them. Activation changes, attachment and
 * SetEnabled all lead to RefreshState, which compares the wanted state with m_enabledState, so a
 * repeated call without a change runs no hook.
 */
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace ovalon {

Component::Component() = default;

Component::~Component() {
  if (m_routineCount > 0) Routines::StopAll(this);
  if (m_startQueued) Engine::ForgetComponent(this);
}

// An override must not call this base version: that sets the idle bit, and the engine then stops
// calling the hook on the component.
void Component::FixedUpdate() { Engine::NotifyIdleHook(this, Engine::kFixedUpdateHook); }
void Component::Update() { Engine::NotifyIdleHook(this, Engine::kUpdateHook); }
void Component::LateUpdate() { Engine::NotifyIdleHook(this, Engine::kLateUpdateHook); }

Scene* Component::scene() const { return m_gameObject ? m_gameObject->scene() : nullptr; }

const std::string& Component::name() const { return m_gameObject->name; }

bool Component::CompareTag(std::string_view tag) const { return m_gameObject->CompareTag(tag); }

void Component::SendMessageUpwards(std::string_view message) const { m_gameObject->SendMessageUpwards(message); }

void Component::SendMessage(std::string_view message) const { m_gameObject->SendMessage(message); }

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!m_gameObject || !m_gameObject->activeInHierarchy() || m_destroyed) {
    Log::Warning("A routine cannot start on \"" + (m_gameObject ? m_gameObject->name : std::string()) +
                 "\": the object is inactive");
    return {};
  }
  return Routines::Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) { Routines::Stop(handle); }

void Component::StopAllRoutines() { Routines::StopAll(this); }

bool Component::wantsEnabled() const {
  return m_gameObject && m_gameObject->activeInHierarchy() && m_enabled && !m_destroyed;
}

void Component::RefreshState() {
  if (m_destroyed || !m_gameObject) return;
  bool active = m_gameObject->activeInHierarchy();
  if (active && !m_awoken) {
    m_awoken = true;
    Awake();
    // Awake may have deactivated the object, so the state is read again.
    active = m_gameObject->activeInHierarchy();
  }
  bool want = active && m_enabled && !m_destroyed;
  if (want && !m_enabledState) {
    m_enabledState = true;
    Engine::NotifyEnabled();
    OnEnableInternal();
    OnEnable();
    // OnEnable may have disabled the component again. Transforms are left out because the engine's
    // component list, from which Start is called, does not hold them.
    if (m_enabledState && !m_started && !m_startQueued && m_transform != this) Engine::QueueStart(this);
  } else if (!want && m_enabledState) {
    m_enabledState = false;
    OnDisable();
    OnDisableInternal();
  }
  // Disabling the component alone leaves its routines running; only an inactive object stops them.
  if (!m_gameObject->activeInHierarchy()) Routines::StopAll(this);
}

void Behaviour::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  RefreshState();
}

}  // namespace ovalon
