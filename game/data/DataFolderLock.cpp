/*
 * Takes a non-blocking exclusive flock on a lock file that it creates when absent. The open
 * descriptor is the lock, so it is kept until Release closes it.
 */
#include "game/data/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ovalon {

bool DataFolderLock::Acquire(const std::string& folder, std::string* error) {
  Release();
  const std::string path = folder + "/" + FILE_NAME;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    if (error) *error = "cannot lock the data folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close may change errno, so the reason is saved before the descriptor goes.
    const int reason = errno;
    ::close(fd);
    if (error)
      *error = reason == EWOULDBLOCK
                   ? "the data folder " + folder + " is in use by another copy of the game; close it first"
                   : "cannot lock the data folder " + folder + ": " + std::strerror(reason);
    return false;
  }
  // Kept only once the lock is held, so held() is false after each failure.
  m_fd = fd;
  return true;
}

void DataFolderLock::Release() {
  if (m_fd < 0) return;
  ::close(m_fd);  // closing drops the lock
  m_fd = -1;
}

}  // namespace ovalon
