/*
 * Runs the engine without a window: it sizes the virtual screen, steps frames of fixed length
 * until time, a quit request or a stop signal ends the loop, then takes the optional screenshot.
 */
#include "engine/platform/HeadlessBackend.h"

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/StopSignals.h"
#include "engine/core/Time.h"
#include "engine/platform/ImageFile.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/render/Screen.h"

namespace ovalon {

HeadlessBackend::HeadlessBackend(PlatformOptions options) : m_options(std::move(options)) {}

int HeadlessBackend::Run() {
  Screen::SetSize(m_options.width, m_options.height);
  m_frames = 0;
  m_error.clear();
  // The 1e-9 keeps a clock that rounding left just short of `seconds` from costing an extra frame.
  while (Time::unscaledTimeAsDouble() + 1e-9 < m_options.seconds && !Platform::quitRequested() &&
         !StopSignals::received()) {
    Engine::Frame(m_options.dt);
    ++m_frames;
  }
  int exitCode = 0;
  if (StopSignals::received()) {
    // Stopped before its time: the frame asked for was never drawn.
    if (!m_options.screenshotPath.empty()) m_error = "stopped before the screenshot was taken";
    exitCode = 1;
  } else if (!m_options.screenshotPath.empty()) {
    PixelImage shot;
    ScreenCapture::Render(shot);
    if (ImageFile::WritePng(m_options.screenshotPath, shot, false, &m_error))
      Log::Info("Screenshot saved to " + m_options.screenshotPath);
    else
      exitCode = 1;
  }
  Application::NotifyQuit();
  // The flag is shared by the process; left set, it would end a later Run before its first frame.
  Platform::ClearQuitRequest();
  return exitCode;
}

}  // namespace ovalon
