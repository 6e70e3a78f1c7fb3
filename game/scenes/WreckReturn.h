#pragma once
// Until the run screens exist: once a run has ended with a wreck, the wreck burns for a moment on screen
// and the game goes back to the main menu by itself.
#include "engine/core/Behaviour.h"

namespace ovalon {

class WreckReturn : public Behaviour {
 public:
  // Seconds of real time between the end of a run and the menu.
  float returnDelay = 3.0f;
  // Time spent in the ended state so far.
  float waited() const { return m_waited; }

  void Update() override;

 private:
  float m_waited = 0;
};

}  // namespace ovalon
