/*
 * Keeps a current state and the time spent in it, and moves between states by testing named
 * parameters. Advance is the frame step: it adds time, applies the clip, then looks for a
 * transition with Holds and takes it through Enter, which Play uses too. Parameters are all stored
 * as floats, so bools, triggers and numbers share one lookup. States are referred to by index, so
 * they must be added before the transitions that name them.
 */
#include "engine/render/Animator.h"

#include <cmath>

#include "engine/render/RenderSystem.h"

namespace ovalon {

// Removed here as well, so the render system is not left with a pointer to a destroyed animator.
Animator::~Animator() { RenderSystem::instance().Remove(this); }

void Animator::AddState(std::string name, float length, Clip clip, bool loop) {
  m_states.push_back({std::move(name), length, std::move(clip), loop});
}

// A transition naming an unknown state is dropped without notice. FindState also returns -1 for a
// missing name, so "*" is checked separately to keep a misspelt source from meaning any state.
void Animator::AddTransition(std::string from, std::string to, std::vector<AnimatorCondition> conditions,
                             float exitTime) {
  int f = from == "*" ? -1 : FindState(from);
  int t = FindState(to);
  if ((f < 0 && from != "*") || t < 0) return;
  m_transitions.push_back({f, t, std::move(conditions), exitTime});
}

int Animator::FindState(std::string_view name) const {
  for (size_t i = 0; i < m_states.size(); ++i)
    if (m_states[i].name == name) return static_cast<int>(i);
  return -1;
}

Animator::Parameter* Animator::Find(std::string_view name) {
  for (Parameter& p : m_parameters)
    if (p.name == name) return &p;
  return nullptr;
}
const Animator::Parameter* Animator::Find(std::string_view name) const {
  for (const Parameter& p : m_parameters)
    if (p.name == name) return &p;
  return nullptr;
}
// Creates the parameter at 0 when it is missing. The reference lasts only until another parameter
// is added, as the vector may move.
Animator::Parameter& Animator::Get(std::string_view name) {
  if (Parameter* p = Find(name)) return *p;
  m_parameters.push_back({std::string(name), 0.0f, false});
  return m_parameters.back();
}

void Animator::SetTrigger(std::string_view name) {
  Parameter& p = Get(name);
  p.trigger = true;
  p.value = 1.0f;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Parameter* p = Find(name)) p->value = 0.0f;
}
bool Animator::GetTrigger(std::string_view name) const {
  const Parameter* p = Find(name);
  return p && p->trigger && p->value != 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) { Get(name).value = value ? 1.0f : 0.0f; }
bool Animator::GetBool(std::string_view name) const {
  const Parameter* p = Find(name);
  return p && p->value != 0.0f;
}
void Animator::SetFloat(std::string_view name, float value) { Get(name).value = value; }
float Animator::GetFloat(std::string_view name) const {
  const Parameter* p = Find(name);
  return p ? p->value : 0.0f;
}

// Before the first Advance this already names the default state, though its clip has not run.
const std::string& Animator::currentStateName() const {
  static const std::string none;
  if (m_current < 0) return m_states.empty() ? none : m_states.front().name;
  return m_states[static_cast<size_t>(m_current)].name;
}

float Animator::normalizedTime() const {
  if (m_current < 0) return 0.0f;
  const State& s = m_states[static_cast<size_t>(m_current)];
  if (s.length <= 0.0f) return 1.0f;
  float t = m_time / s.length;
  // With length 2 and 5 seconds passed, a looping state gives 2.5 - 2 = 0.5 and any other gives 1.
  return s.loop ? t - std::floor(t) : (t > 1.0f ? 1.0f : t);
}

bool Animator::Play(std::string_view state, float normalizedTime) {
  int i = FindState(state);
  if (i < 0) return false;
  Enter(i, normalizedTime);
  return true;
}

void Animator::Enter(int state, float normalizedTime) {
  m_current = state;
  const State& s = m_states[static_cast<size_t>(state)];
  m_time = normalizedTime * s.length;
  if (s.clip) s.clip(this->normalizedTime());
}

// The exit time is compared with unwrapped progress, so a looping state of length 2 with exit time
// 1.5 waits 3 seconds. A state without length counts as finished at once.
bool Animator::Holds(const Transition& t) const {
  if (t.exitTime >= 0.0f) {
    const State& s = m_states[static_cast<size_t>(m_current)];
    float progress = s.length > 0.0f ? m_time / s.length : 1.0f;
    if (progress < t.exitTime) return false;
  }
  for (const AnimatorCondition& c : t.conditions) {
    // A parameter never set reads as 0, so IfNot holds for it and If does not.
    float v = GetFloat(c.parameter);
    switch (c.mode) {
      case AnimatorConditionMode::Trigger:
      case AnimatorConditionMode::If:
        if (v == 0.0f) return false;
        break;
      case AnimatorConditionMode::IfNot:
        if (v != 0.0f) return false;
        break;
      case AnimatorConditionMode::Greater:
        // A value equal to the threshold satisfies neither Greater nor Less.
        if (!(v > c.threshold)) return false;
        break;
      case AnimatorConditionMode::Less:
        if (!(v < c.threshold)) return false;
        break;
    }
  }
  return true;
}

void Animator::Advance(float dt) {
  if (m_states.empty()) return;
  if (m_current < 0) Enter(0, 0.0f);
  m_time += dt * speed;
  const State& s = m_states[static_cast<size_t>(m_current)];
  if (s.clip) s.clip(normalizedTime());
  // Transitions from any state come first, then the current state's, each in the order added.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Transition& t : m_transitions) {
      // An any-state transition into the current state is skipped, or it would restart that state
      // every frame while its conditions held.
      if (pass == 0 ? (t.from != -1 || t.to == m_current) : t.from != m_current) continue;
      if (!Holds(t)) continue;
      // Triggers are used up only by the transition taken; one that fails another condition leaves
      // them set.
      for (const AnimatorCondition& c : t.conditions)
        if (c.mode == AnimatorConditionMode::Trigger) ResetTrigger(c.parameter);
      Enter(t.to, 0.0f);
      // At most one transition is taken per call, so a chain of states needs a frame for each
      // step.
      return;
    }
  }
}

void Animator::OnEnableInternal() { RenderSystem::instance().Add(this); }
void Animator::OnDisableInternal() { RenderSystem::instance().Remove(this); }
void Animator::OnDestroyInternal() { RenderSystem::instance().Remove(this); }

}  // namespace ovalon
