#pragma once
// A small state machine driven by named parameters (triggers, bools, floats). Each state may carry a
// scripted clip: a function of the state's normalised time t in [0, 1] applied every frame over the
// clip's length. Transitions leave a state (or any state, checked first) when all their conditions hold,
// optionally only once the clip has reached its exit time; a trigger stays set until a transition uses it
// or it is reset.
// The RenderSystem advances every enabled animator once per frame, after Update.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"

namespace ovalon {

enum class AnimatorConditionMode { Trigger, If, IfNot, Greater, Less };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::Trigger;
  std::string parameter;
  float threshold = 0.0f;  // Greater / Less
};

class Animator : public Behaviour {
 public:
  Animator() = default;
  ~Animator() override;

  using Clip = std::function<void(float t)>;
  // The first state added is the default state, entered when the animator is first advanced.
  void AddState(std::string name, float length = 0.0f, Clip clip = {}, bool loop = false);
  // "*" as `from` means any state. With exitTime >= 0 the transition also waits until the current state's
  // normalised time reaches it.
  void AddTransition(std::string from, std::string to, std::vector<AnimatorCondition> conditions,
                     float exitTime = -1.0f);

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
  int GetInteger(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  // Whether a trigger is set and not yet used.
  bool GetTrigger(std::string_view name) const;

  // Jumps to a state at normalised time t (false for an unknown state).
  bool Play(std::string_view state, float normalizedTime = 0.0f);

  // "" before any state exists.
  const std::string& currentStateName() const;
  bool IsInState(std::string_view name) const { return currentStateName() == name; }
  // Time in the current state over its length (looping clips wrap; others stay at 1 at the end).
  float normalizedTime() const;

  float speed = 1.0f;

  // One frame: applies the current clip at its advanced time, then takes the first transition whose
  // conditions hold (the new state's clip is applied at 0).
  void Advance(float dt);

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;
  void OnDestroyInternal() override;

 private:
  struct State {
    std::string name;
    float length;
    Clip clip;
    bool loop;
  };
  struct Transition {
    int from;  // -1: any state
    int to;
    std::vector<AnimatorCondition> conditions;
    float exitTime;
  };
  struct Parameter {
    std::string name;
    float value = 0.0f;
    bool trigger = false;
  };
  int FindState(std::string_view name) const;
  Parameter* Find(std::string_view name);
  const Parameter* Find(std::string_view name) const;
  Parameter& Get(std::string_view name);
  bool Holds(const Transition& t) const;
  void Enter(int state, float normalizedTime);

  std::vector<State> m_states;
  std::vector<Transition> m_transitions;
  std::vector<Parameter> m_parameters;
  int m_current = -1;
  float m_time = 0.0f;  // seconds in the current state
};

}  // namespace ovalon
