#pragma once
// A trigger across the pit lane's entrance or exit: whatever drives into it is told "EnterPits" or
// "ExitPits" (the AI racers act on it; nothing else has to).
#include <cstdint>

#include "engine/core/Behaviour.h"

namespace ovalon {

enum class PitTriggerType : int32_t { Entrance = 0, Exit = 1 };

class PitTrigger : public Behaviour {
 public:
  PitTriggerType TriggerType = PitTriggerType::Entrance;

  // The message this trigger sends.
  const char* message() const { return TriggerType == PitTriggerType::Exit ? "ExitPits" : "EnterPits"; }

  void OnTriggerEnter(Collider& other) override;
};

}  // namespace ovalon
