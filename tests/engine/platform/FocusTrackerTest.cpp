// Window focus and minimising as application pause events: one event per real change.
#include "engine/platform/FocusTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace ovalon {
namespace {

class PauseWatcher : public Behaviour {
 public:
  std::vector<bool> seen;
  void OnApplicationPause(bool paused) override { seen.push_back(paused); }
};

TEST(FocusTracker, SendsEachPauseChangeOnce) {
  Engine::Reset();
  PauseWatcher* watcher = SceneManager::GetActiveScene()->CreateGameObject("watcher")->AddComponent<PauseWatcher>();
  std::vector<bool> heard;
  int id = Application::AddPauseListener([&](bool paused) { heard.push_back(paused); });
  FocusTracker focus;
  focus.SetFocused(true);     // already focused: nothing
  focus.SetFocused(false);    // pause
  focus.SetMinimized(true);   // still paused
  focus.SetFocused(true);     // focused but minimised: still paused
  focus.SetMinimized(false);  // resume
  focus.SetMinimized(false);  // nothing
  focus.SetMinimized(true);   // pause
  focus.SetMinimized(false);  // resume
  Application::RemoveListener(id);
  const std::vector<bool> expected = {true, false, true, false};
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(watcher->seen, expected);
  EXPECT_FALSE(focus.paused());
  Engine::Reset();
}

}  // namespace
}  // namespace ovalon
