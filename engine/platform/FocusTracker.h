#pragma once
// Turns the window's focus and minimise changes into the application's pause events: losing focus or being
// minimised pauses (Application::NotifyPause(true)) once; being focused and shown again resumes (false)
// once. Repeated or crossing window events never send the same state twice.
namespace ovalon {

class FocusTracker {
 public:
  void SetFocused(bool focused) { m_focused = focused; Update(); }
  void SetMinimized(bool minimized) { m_minimized = minimized; Update(); }
  bool paused() const { return m_paused; }

 private:
  void Update();
  bool m_focused = true;
  bool m_minimized = false;
  bool m_paused = false;
};

}  // namespace ovalon
