#pragma once
// Where the game keeps its files, the device identifier, and the pause/quit events of the application.
#include <functional>
#include <string>
#include <vector>

namespace ovalon {

class Application {
 public:
  // The persistent data folder: the override if one is set, else $XDG_DATA_HOME/ovalon, else
  // ~/.local/share/ovalon. Created on first use.
  static const std::string& persistentDataPath();
  // Overrides the data folder (a setting, tests); an empty path restores the default.
  static void SetPersistentDataPath(const std::string& path);
  // A stable identifier of this device, kept in the data folder.
  static std::string deviceUniqueIdentifier();

  // The platform reports focus loss / minimising (paused = true) and return (false), and quitting.
  // Every active component gets OnApplicationPause / OnApplicationQuit first (scene order), then the
  // listeners run on the main thread in registration order; the returned id removes one.
  using PauseListener = std::function<void(bool paused)>;
  using QuitListener = std::function<void()>;
  static int AddPauseListener(PauseListener listener);
  static int AddQuitListener(QuitListener listener);
  static void RemoveListener(int id);
  static void NotifyPause(bool paused);
  static void NotifyQuit();
  static bool isFocused();
};

}  // namespace ovalon
