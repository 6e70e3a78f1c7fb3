#pragma once
// Start-up of the gameplay scene's managers, in two passes: every active manager of the scene registers as
// its class's instance, then every manager initialises. The order is fixed: the managers that build pools
// (the effects pool) first, then the others in scene order, and the game flow last, since it clears the pools
// and starts the menu. It runs in the scene's first frame, before any Update, once every component of the
// scene has woken. The store is saved when the application goes to or comes back from the background and
// when it quits.
#include <vector>

#include "engine/core/Behaviour.h"

namespace ovalon {

class SingletonHelper;

class SingletonManager : public Behaviour {
 public:
  // The managers in the order they were registered and initialised (filled by StartUp).
  const std::vector<SingletonHelper*>& managers() const { return m_managers; }
  bool started() const { return m_started; }

  // The order rank of a manager: lower ranks initialise first (pools 0, others 1, the game flow 2).
  static int InitializationRank(const SingletonHelper& manager);

  // Collects the active managers of the scene, registers them, then initialises them. Runs once (from
  // Start); later calls do nothing.
  void StartUp();

  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  std::vector<SingletonHelper*> m_managers;
  bool m_started = false;
};

}  // namespace ovalon
