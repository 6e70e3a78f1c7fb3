/*
 * Folds two window flags into one pause state and reports only its changes.
 */
#include "engine/platform/FocusTracker.h"

#include "engine/core/Application.h"

namespace ovalon {

void FocusTracker::Update() {
  bool paused = !m_focused || m_minimized;
  if (paused == m_paused) return;
  m_paused = paused;
  Application::NotifyPause(paused);
}

}  // namespace ovalon
