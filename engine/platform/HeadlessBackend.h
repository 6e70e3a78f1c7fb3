#pragma once
// Runs the engine without a window: frames at a fixed dt (a run is a pure function of its seed and input),
// a virtual screen of the options' size, silence for sound, input from whatever source is set (a script,
// a bot, or none). A screenshot is drawn on the CPU (ScreenCapture) after `seconds` of game time.
#include <string>

#include "engine/platform/Platform.h"

namespace ovalon {

class HeadlessBackend {
 public:
  explicit HeadlessBackend(PlatformOptions options);
  // Frames until `seconds` of game time have passed, the game asks to quit or a stop signal arrives
  // (StopSignals), then writes the screenshot if one was asked for and sends the quit event. Returns 0, or 1
  // when the screenshot could not be written (error() says why) or a signal stopped the run.
  int Run();
  int frames() const { return m_frames; }
  const std::string& error() const { return m_error; }

 private:
  PlatformOptions m_options;
  int m_frames = 0;
  std::string m_error;
};

}  // namespace ovalon
