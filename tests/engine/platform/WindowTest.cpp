// The game window on a virtual display, driven frame by frame with SDL events: a click or a finger tap on the
// demo's button counts, F12 saves a screenshot to the data folder, focus loss pauses and focus return
// resumes, F11 toggles fullscreen, a resize reaches the screen size, and closing sends the quit event once.
// Where no display answers, the window does not open at all.
#include "engine/platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "PlatformTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DemoScene.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "support/TestDataFolder.h"

// SDL's start opens a D-Bus connection whose buffers libdbus keeps until exit: not ours, and only leak
// reports that pass through libdbus are let go.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace ovalon::test {
namespace {

class OnScreenWindow : public PlatformSceneTest {
 protected:
  void SetUp() override {
    if (!GLTestsEnabled()) GTEST_SKIP() << "runs in the Xvfb test (OVALON_GL_TESTS=1)";
    PlatformSceneTest::SetUp();
  }
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void PushWindowEvent(Window& w, SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(w.sdlWindow());
    e.window.event = static_cast<Uint8>(id);
    Push(e);
  }
  // A press and release of the left button at a point in drawable pixels (origin bottom-left).
  void Click(Window& w, Vector2 at) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w.sdlWindow(), &ww, &wh);
    int x = static_cast<int>(at.x * ww / w.drawableWidth());
    int y = static_cast<int>((w.drawableHeight() - at.y) * wh / w.drawableHeight());
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(w.sdlWindow());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    Push(e);
    ASSERT_TRUE(w.Step());
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
    ASSERT_TRUE(w.Step());
  }
};

TEST_F(OnScreenWindow, TakesClicksTouchesKeysFocusResizeAndClose) {
  TestDataFolder folder;
  std::vector<bool> pauses;
  int quits = 0;
  int pauseId = Application::AddPauseListener([&](bool p) { pauses.push_back(p); });
  int quitId = Application::AddQuitListener([&] { ++quits; });

  Window window;
  PlatformOptions options;
  options.width = 640;
  options.height = 360;
  options.audio = false;
  ASSERT_TRUE(window.Open(options));
  EXPECT_EQ(Screen::width(), window.drawableWidth());
  EXPECT_EQ(Screen::height(), window.drawableHeight());
  Random::InitState(1);
  DemoScene::Load();
  ASSERT_TRUE(window.Step());
  ASSERT_TRUE(window.Step());

  Vector2 button = DemoScene::button()->GetComponent<RectTransform>()->worldRect().center();
  Click(window, button + Vector2{0, 200});
  EXPECT_EQ(DemoScene::clicks(), 0);
  Click(window, button);
  EXPECT_EQ(DemoScene::clicks(), 1);
  // A finger tap on the button counts as well (touch positions are fractions of the window).
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 42;
  finger.tfinger.x = button.x / window.drawableWidth();
  finger.tfinger.y = 1.0f - button.y / window.drawableHeight();
  Push(finger);
  ASSERT_TRUE(window.Step());
  finger.type = SDL_FINGERUP;
  Push(finger);
  ASSERT_TRUE(window.Step());
  ASSERT_TRUE(window.Step());
  EXPECT_EQ(DemoScene::clicks(), 2);
  EXPECT_EQ(DemoScene::labelText(), "Clicks: 2");

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F12;
  Push(key);
  ASSERT_TRUE(window.Step());
  std::vector<std::filesystem::path> shots;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path() + "/screenshots")) shots.push_back(entry.path());
  ASSERT_EQ(shots.size(), 1u);
  PixelImage shot;
  ASSERT_TRUE(ImageFile::ReadPng(shots[0].string(), shot));
  EXPECT_EQ(shot.width, window.drawableWidth());
  ExpectDemoScenePicture(shot);

  PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(window.Step());
  PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(window.Step());
  EXPECT_EQ(pauses, (std::vector<bool>{true, false}));

  // F11: fullscreen covers the display (1280 x 720 under the test's Xvfb), F11 again gives the window back;
  // each switch is heard with what the window shows, SetFullscreen's own calls are not.
  std::vector<bool> heard;
  window.onFullscreenKey = [&heard](bool on) { heard.push_back(on); };
  key.key.keysym.sym = SDLK_F11;
  Push(key);
  for (int i = 0; i < 60 && Screen::width() != 1280; ++i) ASSERT_TRUE(window.Step());
  EXPECT_TRUE(window.fullscreen());
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
  Push(key);
  for (int i = 0; i < 60 && Screen::width() != 640; ++i) ASSERT_TRUE(window.Step());
  EXPECT_FALSE(window.fullscreen());
  EXPECT_EQ(Screen::width(), 640);
  window.SetFullscreen(true);
  window.SetFullscreen(false);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));

  SDL_SetWindowSize(window.sdlWindow(), 800, 500);
  for (int i = 0; i < 60 && Screen::width() != 800; ++i) ASSERT_TRUE(window.Step());
  EXPECT_EQ(Screen::width(), 800);
  EXPECT_EQ(Screen::height(), 500);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_EQ(window.Run(), 0);
  EXPECT_EQ(quits, 1);
  Engine::Reset();
  window.Close();
  Application::RemoveListener(pauseId);
  Application::RemoveListener(quitId);
}

// Sets (or, with nullptr, removes) an environment variable while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old) ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else ::unsetenv(m_name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

// An X display name with no server behind it (no socket, no lock file).
std::string UnusedXDisplay() {
  for (int n = 4242;; ++n) {
    const std::string number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) && !std::filesystem::exists("/tmp/.X" + number + "-lock"))
      return ":" + number;
  }
}

// DISPLAY names an X server that does not answer (gone, or dropping connections while it resets): SDL then
// goes on to its offscreen driver by itself, and a window there would run where nobody sees it, on a made-up
// 1024 x 768 desktop. Open refuses (the game runs headless instead) and leaves SDL shut down.
TEST(Window, DoesNotOpenWhereNoDisplayAnswers) {
  const std::string display = UnusedXDisplay();
  ScopedEnv x11("DISPLAY", display.c_str());
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  // The order SDL tries on its own, without the drivers that need a seat or a compositor.
  ScopedEnv drivers("SDL_VIDEODRIVER", "x11,offscreen");
  LogCapture log;
  Window window;
  PlatformOptions options;
  options.audio = false;
  EXPECT_FALSE(window.Open(options));
  EXPECT_FALSE(window.isOpen());
  EXPECT_TRUE(log.Contains("no display answered")) << log.text();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

}  // namespace
}  // namespace ovalon::test
