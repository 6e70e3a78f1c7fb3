#pragma once
// The data folder of one run of a program: the one named on its command line (--data), or for a run nobody
// plays (the demonstration, the autopilot, a screenshot) a temporary folder of its own, removed afterwards,
// so that such a run never touches the player's save. Without either the player's own folder is used.
// The folder is locked while it is in use: a second copy of the game on the same folder is refused.
#include <string>

#include "game/data/DataFolderLock.h"

namespace ovalon {

class DataFolder {
 public:
  DataFolder() = default;
  ~DataFolder();
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  // Uses `dir` when given, else a new temporary folder when `temporary`, else the default, and locks it.
  // False with a message when the folder cannot be made or another copy of the game is using it.
  bool Use(const std::string& dir, bool temporary, std::string* error);
  // The temporary folder in use ("" for none).
  const std::string& temporaryPath() const { return m_temp; }

 private:
  std::string m_temp;
  bool m_overridden = false;
  DataFolderLock m_lock;
};

}  // namespace ovalon
