#pragma once
// Runs the transitions of one panel together: TransitionIn / TransitionOut restart every member from its
// first frame in that direction, hold the canvas's input while they run (so a half-arrived panel cannot be
// pressed), and call back when all have finished.
//
//   panel->TransitionOut([this] { ShowNextScreen(); });
//
// The canvas hears again whatever becomes of the panel: when the members finish, when the group's object
// is switched off or destroyed half way (the transition is abandoned: the members stay where they were and
// the callbacks are dropped), and a member on an object that was switched off counts as finished. A group
// restarted while it runs keeps every callback it was given and calls them in order when the members finish.
// With InOnEnable the panel transitions in each time it is shown.
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "game/menus/UITransition.h"

namespace ovalon {

class GraphicRaycaster;

class UITransitionGroup : public Behaviour {
 public:
  using Callback = std::function<void()>;

  std::vector<ObjectRef<UITransition>> Transitions;
  bool InOnEnable = true;
  // The canvas's raycaster, found among the parents when first needed (a builder or a test may set it).
  ObjectRef<GraphicRaycaster> graphicRaycaster;

  void TransitionIn(Callback done = {});
  void TransitionOut(Callback done = {});
  // TransitionOut, only when the group's object is shown and the group is enabled.
  void TransitionOutWithoutCheck();
  // Started and not yet finished or abandoned.
  bool isTransitioning() const { return m_running; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  void Begin(TransitionState state, Callback done);
  bool AllFinished() const;
  // Gives the input back and calls the callbacks.
  void Finish();
  void Abandon();
  void Hold();
  void Release();

  std::vector<Callback> m_callbacks;
  // An empty buffer that takes the next callbacks while the finished ones are called.
  std::vector<Callback> m_spare;
  ObjectRef<GraphicRaycaster> m_held;
  bool m_running = false;
};

}  // namespace ovalon
