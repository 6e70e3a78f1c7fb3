#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (Mesa in software works), resizable, vsync when
// the driver offers it (else frames are paced to 60 per second), F11 toggles fullscreen, F12 saves a
// screenshot to the data folder. Input goes to the engine through SdlInput (mouse, touch, keys); focus
// loss and minimising pause the application, coming back resumes it; closing the window sends the quit
// event and shuts down cleanly. Sound plays through OpenAL when an output can be opened.
//
// Each frame: input is pumped, the frame buffer cleared, Engine::Frame runs with the real frame time (the
// render step draws the cameras through the GL renderer), the UI canvases are drawn on top, a screenshot
// is read back if one is due, and the frame is shown.
#include <SDL2/SDL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/FocusTracker.h"
#include "engine/platform/GLRenderer.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/UiRenderer.h"

namespace ovalon {

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window and its GL context and installs the renderer, the input and the sound output.
  // False (and logged) when SDL or OpenGL cannot start, or when no display answers (SDL's own fallback
  // drivers show nothing); nothing is left behind then.
  bool Open(const PlatformOptions& options);
  // Runs frames until the window is closed, the game asks to quit, or `seconds` have passed (then the
  // screenshot, if one was asked for, is written). Returns the exit code: 0, or 1 when the screenshot
  // could not be written.
  int Run();
  // One frame of Run: false when the run is over (the window was closed, the game asked to quit, or the
  // time is up). Run sends the quit event afterwards.
  bool Step();
  // Closes everything Open made (also done by the destructor).
  void Close();

  bool isOpen() const { return m_window != nullptr; }
  void SetFullscreen(bool fullscreen);
  bool fullscreen() const { return m_fullscreen; }
  // Hears F11 switch the window, with what it shows now (not SetFullscreen's own calls).
  std::function<void(bool fullscreen)> onFullscreenKey;
  // Saves the frame being drawn (between the render and the swap) to a PNG.
  bool CaptureFrame(const std::string& path);
  int drawableWidth() const { return m_drawableW; }
  int drawableHeight() const { return m_drawableH; }
  bool vsync() const { return m_vsync; }
  SDL_Window* sdlWindow() const { return m_window; }
  GLRenderer& renderer() { return m_renderer; }
  SdlInput& input() { return m_input; }

 private:
  // Handles the pending SDL events; false when the window was closed.
  bool PumpEvents();
  void UpdateSize();
  void DrawFrame(double dt);

  PlatformOptions m_options;
  SDL_Window* m_window = nullptr;
  SDL_GLContext m_context = nullptr;
  bool m_sdlStarted = false;
  bool m_vsync = false;
  bool m_fullscreen = false;
  bool m_screenshotRequested = false;
  bool m_started = false;
  int m_exitCode = 0;
  int64_t m_frames = 0;
  double m_busySeconds = 0.0;  // frame work, without the pacing sleep
  std::chrono::steady_clock::time_point m_lastFrame;
  int m_drawableW = 1, m_drawableH = 1;
  int m_windowedW = 0, m_windowedH = 0;  // the window's size before fullscreen
  GLRenderer m_renderer;
  UiRenderer m_ui;
  SdlInput m_input;
  FocusTracker m_focus;
  std::vector<Color32> m_capture;
};

}  // namespace ovalon
