/*
 * Owns the SDL window and GL context, and drives the engine one frame at a time. Open builds
 * things in order of dependence (SDL, window, context, renderer) and only then hooks itself into
 * the engine; Close undoes this from the other end. Run repeats Step, which pumps events, draws,
 * captures if asked, swaps and paces. The drawable size kept by UpdateSize is shared by input,
 * screen, drawing and capture, so a size change must pass through it.
 */
#include "engine/platform/Window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALDevice.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"

namespace ovalon {

namespace {

// SDL drivers that put nothing on a screen. SDL falls back to them by itself when no display answers
// (the X server named in DISPLAY is gone, or dropped the connection while it was resetting): a window
// there runs with nobody seeing it, at a made-up 1024 x 768 desktop.
bool ShowsNothing(const char* driver) {
  // SDL returns null when no video driver is running.
  if (!driver) return true;
  for (const char* name : {"offscreen", "dummy", "evdev"})
    if (std::strcmp(driver, name) == 0) return true;
  return false;
}

}  // namespace

Window::Window() { m_capture.reserve(1280 * 720); }

Window::~Window() { Close(); }

// Starts from a closed window and fresh run counters, so it can be called again on the same
// object. Failures after SDL has started go through Close, which copes with whichever parts exist
// by then.
bool Window::Open(const PlatformOptions& options) {
  Close();
  m_options = options;
  m_started = false;
  m_exitCode = 0;
  m_frames = 0;
  m_busySeconds = 0.0;
  m_screenshotRequested = false;
  m_fullscreen = false;
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Stops SDL from making touch events out of the mouse, which would report one click as two
  // pointers.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("Window: SDL could not start: ") + SDL_GetError());
    return false;
  }
  // Set before the checks that follow, since Close calls SDL_Quit only when this is true.
  m_sdlStarted = true;
  if (const char* driver = SDL_GetCurrentVideoDriver(); ShowsNothing(driver)) {
    Log::Error(std::string("Window: no display answered (SDL fell back to its \"") + (driver ? driver : "") +
               "\" video driver, which shows nothing)");
    Close();
    return false;
  }
  // The GL attributes must be set before the window is created, because they take part in choosing
  // its pixel format.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(1, options.width), std::max(1, options.height), flags);
  if (!m_window) {
    Log::Error(std::string("Window: could not open a window: ") + SDL_GetError());
    Close();
    return false;
  }
  m_context = SDL_GL_CreateContext(m_window);
  if (!m_context) {
    Log::Error(std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError());
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(m_window, m_context);
  // True only when vsync was both asked for and accepted; otherwise Step does the pacing itself.
  m_vsync = SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) == 0 && options.vsync;
  if (!m_renderer.Initialize()) {
    Close();
    return false;
  }
  Log::Info(std::string("Window: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  UpdateSize();
  if (options.fullscreen) SetFullscreen(true);

  // The callback holds this object and the input source is one of its members, so Close has to
  // unhook both before the window goes away.
  RenderSystem::instance().SetScreenRenderer([this](Camera& camera) { m_renderer.DrawCamera(camera); });
  Input::SetSource(&m_input);
  if (options.audio) AudioSystem::instance().SetDevice(std::make_unique<OpenALDevice>());
  return true;
}

// The order matters: engine hooks come off first, GL objects are freed while their context is
// current, then the context, the window and SDL itself go. Pointers and flags are cleared, so a
// second call does nothing.
void Window::Close() {
  if (m_window || m_sdlStarted) {
    // Another source may have been installed since; it is left in place.
    if (Input::source() == &m_input) Input::SetSource(nullptr);
    RenderSystem::instance().SetScreenRenderer({});
    if (m_options.audio && m_window) AudioSystem::instance().SetDevice(nullptr);
  }
  if (m_context) {
    SDL_GL_MakeCurrent(m_window, m_context);
    m_ui.Shutdown();
    m_renderer.Shutdown();
    SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
  }
  if (m_window) SDL_DestroyWindow(m_window);
  m_window = nullptr;
  if (m_sdlStarted) SDL_Quit();
  m_sdlStarted = false;
}

// Rereads both sizes from SDL and passes them on. Sizes are kept at 1 or more, so later divisions
// and viewports never see zero. The DPI takes 96 as one pixel per point: 1000 points across 2000
// pixels give 192.
void Window::UpdateSize() {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(m_window, &ww, &wh);
  SDL_GL_GetDrawableSize(m_window, &m_drawableW, &m_drawableH);
  m_drawableW = std::max(1, m_drawableW);
  m_drawableH = std::max(1, m_drawableH);
  m_input.SetWindowSize(ww, wh, m_drawableW, m_drawableH);
  Screen::SetSize(m_drawableW, m_drawableH);
  if (ww > 0) Screen::SetDpi(96.0f * static_cast<float>(m_drawableW) / static_cast<float>(ww));
}

// Does nothing when the window is already in the wanted mode, so the saved windowed size is not
// overwritten by the fullscreen one. If SDL refuses, m_fullscreen keeps its old value.
void Window::SetFullscreen(bool fullscreen) {
  if (!m_window || fullscreen == m_fullscreen) return;
  if (fullscreen) SDL_GetWindowSize(m_window, &m_windowedW, &m_windowedH);
  if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    m_fullscreen = fullscreen;
    // Back to the size it had (not every window manager restores it, and without one nothing does).
    if (!fullscreen && m_windowedW > 0) SDL_SetWindowSize(m_window, m_windowedW, m_windowedH);
  }
  UpdateSize();
}

// Empties the whole queue even after a close event. Events the input accepts stop there, apart
// from the F11 and F12 checks.
bool Window::PumpEvents() {
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    if (m_input.Handle(e)) {
      // Key repeats are skipped, or holding F11 would flip the mode back and forth.
      if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        if (e.key.keysym.sym == SDLK_F11) {
          const bool before = m_fullscreen;
          SetFullscreen(!m_fullscreen);
          // Reported only when the mode really changed, as SDL can refuse the switch.
          if (m_fullscreen != before && onFullscreenKey) onFullscreenKey(m_fullscreen);
        }
        // Only noted here; Step takes the picture once this frame has been drawn.
        if (e.key.keysym.sym == SDLK_F12) m_screenshotRequested = true;
      }
      continue;
    }
    if (e.type == SDL_QUIT) open = false;
    if (e.type != SDL_WINDOWEVENT) continue;
    switch (e.window.event) {
      case SDL_WINDOWEVENT_CLOSE: open = false; break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        m_input.CancelAll();
        m_focus.SetFocused(false);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: m_focus.SetFocused(true); break;
      case SDL_WINDOWEVENT_MINIMIZED:
      case SDL_WINDOWEVENT_HIDDEN: m_focus.SetMinimized(true); break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SHOWN: m_focus.SetMinimized(false); break;
      default: break;
    }
  }
  return open;
}

// The UI comes last so that it lies over what the cameras drew.
void Window::DrawFrame(double dt) {
  m_renderer.BeginFrame(m_drawableW, m_drawableH);
  Engine::Frame(dt);  // the render step draws the cameras
  m_ui.Draw(m_renderer, m_drawableW, m_drawableH);
}

// Reads the back buffer, so it must run after drawing and before the swap, which leaves that
// buffer's contents undefined.
bool Window::CaptureFrame(const std::string& path) {
  glReadBuffer(GL_BACK);
  m_renderer.ReadPixels(m_drawableW, m_drawableH, m_capture);
  bool ok = ImageFile::WritePng(path, m_drawableW, m_drawableH, m_capture.data());
  if (ok) Log::Info("Screenshot saved to " + path);
  return ok;
}

bool Window::Step() {
  using Clock = std::chrono::steady_clock;
  if (!m_window) return false;
  if (!PumpEvents()) return false;
  const auto now = Clock::now();
  // Measured from one frame's start to the next, so it includes the swap and the pacing sleep. The
  // first frame gets 0.
  const double dt = m_started ? std::chrono::duration<double>(now - m_lastFrame).count() : 0.0;
  m_started = true;
  m_lastFrame = now;
  DrawFrame(dt);

  bool more = true;
  // The small slack absorbs rounding in the summed time: 0.9999999999 counts as having reached 1
  // second instead of costing another frame.
  if (m_options.seconds > 0 && Time::unscaledTimeAsDouble() + 1e-9 >= m_options.seconds) {
    // Only this requested screenshot affects the exit code; a failed F12 capture does not.
    if (!m_options.screenshotPath.empty() && !CaptureFrame(m_options.screenshotPath)) m_exitCode = 1;
    more = false;
  }
  if (m_screenshotRequested) {
    m_screenshotRequested = false;
    CaptureFrame(Platform::NewScreenshotPath());
  }
  m_renderer.EndFrame();
  SDL_GL_SwapWindow(m_window);
  ++m_frames;
  // Event handling came before the clock was read and is not counted; the swap is, including any
  // wait for vsync inside it.
  m_busySeconds += std::chrono::duration<double>(Clock::now() - now).count();
  if (Platform::quitRequested()) more = false;
  if (!m_vsync && more) {
    // Without vsync (or in a virtual display) keep to about 60 frames per second.
    const double budget = 1.0 / 60.0;
    // Sleeps for what is left of the frame: after 10 ms of work, about 6.7 ms.
    const double spent = std::chrono::duration<double>(Clock::now() - now).count();
    if (spent < budget) std::this_thread::sleep_for(std::chrono::duration<double>(budget - spent));
  }
  return more;
}

int Window::Run() {
  if (!m_window) return 1;
  while (Step()) {
  }
  if (m_frames > 0) {
    char line[128];
    std::snprintf(line, sizeof line, "Window: %lld frames, %.2f ms of work per frame", static_cast<long long>(m_frames),
                  1000.0 * m_busySeconds / static_cast<double>(m_frames));
    Log::Info(line);
  }
  // The quit request is cleared after the notice, so a later run does not end on its first frame.
  Application::NotifyQuit();
  Platform::ClearQuitRequest();
  return m_exitCode;
}

}  // namespace ovalon
