#pragma once
// Runs the engine without a window: frames at a fixed dt (a run is a pure function of its seed and input),
// a virtual screen of the options' size, silence for sound, input from whatever source is set (a script,
// a bot, or none). A screenshot is drawn on the CPU (ScreenCapture) after `seconds` of game time.
#include "engine/platform/Platform.h"

namespace ovalon {

class HeadlessBackend {
 public:
  explicit HeadlessBackend(PlatformOptions options);
  // Frames until `seconds` of game time have passed or the game asks to quit, then writes the screenshot
  // if one was asked for and sends the quit event. Returns 0, or 1 when the screenshot could not be written.
  int Run();
  int frames() const { return m_frames; }

 private:
  PlatformOptions m_options;
  int m_frames = 0;
};

}  // namespace ovalon
