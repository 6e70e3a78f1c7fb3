/*
 * Checks the environment for a display, keeps the quit flag shared by the whole process, and picks
 * unused screenshot names.
 */
#include "engine/platform/Platform.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "engine/core/Application.h"

namespace ovalon {

namespace {
bool g_quit = false;
}

bool Platform::DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  return (x11 && *x11) || (wayland && *wayland);
}

void Platform::RequestQuit() { g_quit = true; }
bool Platform::quitRequested() { return g_quit; }
void Platform::ClearQuitRequest() { g_quit = false; }

std::string Platform::NewScreenshotPath() {
  std::string folder = Application::persistentDataPath() + "/screenshots";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = folder + "/ovalon-" + stamp;
  std::string path = base + ".png";
  // Only the name is chosen here; until a file exists under it, another call in the same second
  // returns the same path.
  for (int n = 2; std::filesystem::exists(path); ++n) path = base + "-" + std::to_string(n) + ".png";
  return path;
}

}  // namespace ovalon
