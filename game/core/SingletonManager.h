#pragma once
// Start-up of the gameplay scene's managers, in two passes: every manager registers as its class's instance,
// then every manager initialises. Managers are initialised in a fixed order: the pools (effects first) before
// the game flow, which starts the menu; the others keep their scene order between them. The store is saved
// when the application goes to or comes back from the background and when it quits.
#include <vector>

#include "engine/core/Behaviour.h"

namespace ovalon {

class SingletonHelper;

class SingletonManager : public Behaviour {
 public:
  // The managers in the order they were registered and initialised (filled by StartUp).
  const std::vector<SingletonHelper*>& managers() const { return m_managers; }
  bool started() const { return m_started; }

  // The order rank of a manager: lower ranks initialise first (pools 0, others 1, the game flow last).
  static int InitializationRank(const SingletonHelper& manager);

  // Collects the active managers of the scene, registers them, then initialises them. Runs once (from
  // Awake); later calls do nothing.
  void StartUp();

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  std::vector<SingletonHelper*> m_managers;
  bool m_started = false;
};

}  // namespace ovalon
