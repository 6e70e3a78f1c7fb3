/*
 * Resolves the data folder, keeps a device id in it, and passes pause and quit events on. The
 * folder is worked out afresh on each request, under a mutex; the id is read from it, or made and
 * stored there when none is found. Events go to the Engine first, then to a copy of the listener
 * list.
 */
#include "engine/core/Application.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace ovalon {

namespace fs = std::filesystem;

namespace {
std::mutex g_pathMutex;
std::string g_override;
std::string g_path;

// Just one of the two callbacks is set; with one list and one id counter, RemoveListener need not
// know the kind.
struct Listener {
  int id;
  Application::PauseListener pause;
  Application::QuitListener quit;
};
std::vector<Listener>& Listeners() {
  static std::vector<Listener> listeners;
  return listeners;
}
int g_nextId = 1;
bool g_focused = true;

std::string DefaultDataPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/ovalon";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/ovalon";
  return "./ovalon-data";
}

std::string NewUuid() {
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
  uint64_t a = gen(), b = gen();
  // Bits 12 to 15 of a open the third group, which so reads 4xxx; the top two bits of b become 10,
  // so the fourth begins with 8, 9, a or b.
  a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return buf;
}
}  // namespace

const std::string& Application::persistentDataPath() {
  std::lock_guard lock(g_pathMutex);
  // Assigned on each call, so a new override applies from the next request; a reference returned
  // earlier then shows the new path too.
  g_path = g_override.empty() ? DefaultDataPath() : g_override;
  std::error_code ec;
  fs::create_directories(g_path, ec);
  if (ec) Log::Warning("Could not create the data folder " + g_path + ": " + ec.message());
  return g_path;
}

void Application::SetPersistentDataPath(const std::string& path) {
  std::lock_guard lock(g_pathMutex);
  g_override = path;
}

std::string Application::deviceUniqueIdentifier() {
  std::string file = persistentDataPath() + "/device-id";
  {
    std::ifstream in(file);
    std::string id;
    // 36 is the length NewUuid prints (32 digits, 4 hyphens); an empty or cut-off line fails this
    // and a new id is made.
    if (in && std::getline(in, id) && id.size() == 36) return id;
  }
  std::string id = NewUuid();
  std::ofstream out(file, std::ios::trunc);
  out << id << "\n";
  if (!out) Log::Warning("Could not store the device identifier in " + file);
  return id;
}

int Application::AddPauseListener(PauseListener listener) {
  int id = g_nextId++;
  Listeners().push_back({id, std::move(listener), {}});
  return id;
}

int Application::AddQuitListener(QuitListener listener) {
  int id = g_nextId++;
  Listeners().push_back({id, {}, std::move(listener)});
  return id;
}

void Application::RemoveListener(int id) {
  auto& l = Listeners();
  l.erase(std::remove_if(l.begin(), l.end(), [id](const Listener& x) { return x.id == id; }), l.end());
}

void Application::NotifyPause(bool paused) {
  // Set first, so components and listeners that ask isFocused see the new state.
  g_focused = !paused;
  Engine::SendApplicationPause(paused);
  // The copy lets a listener add or remove others during the loop; one removed meanwhile still
  // gets this call, one added waits for the next.
  auto copy = Listeners();
  for (auto& l : copy)
    if (l.pause) l.pause(paused);
}

void Application::NotifyQuit() {
  Engine::SendApplicationQuit();
  auto copy = Listeners();
  for (auto& l : copy)
    if (l.quit) l.quit();
}

bool Application::isFocused() { return g_focused; }

}  // namespace ovalon
