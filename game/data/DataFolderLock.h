#pragma once
// One program at a time on a data folder: a lock file in the folder ("ovalon.lock") held with the system's
// file lock for as long as the program uses the folder. The system drops the lock when the program ends,
// however it ends, so a killed program never blocks the next start. Two copies of the game on one folder
// would each write the save whole over the other's, losing the progress of one.
#include <string>

namespace ovalon {

class DataFolderLock {
 public:
  static constexpr const char* FILE_NAME = "ovalon.lock";

  DataFolderLock() = default;
  ~DataFolderLock() { Release(); }
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Takes the lock of `folder` (which must exist). False, with one line naming the folder, when another
  // program holds it or the lock file cannot be made.
  bool Acquire(const std::string& folder, std::string* error);
  void Release();
  bool held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace ovalon
