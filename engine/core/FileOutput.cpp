/*
 * Replaces a file in one step. Open creates a temporary file in the target's own folder, so that
 * the final rename stays within one file system; Write, or a writer using stream(), fills it;
 * Commit flushes, syncs, closes and renames it. The first write error is kept in m_writeError and
 * makes Commit fail. A non-empty m_temp means there is a temporary file to remove, which Abandon,
 * a second Open or the destructor does.
 */
#include "engine/core/FileOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace ovalon {

namespace {

// Zero becomes EIO, so a failure is never described as a success.
std::string Reason(int err) { return std::strerror(err ? err : EIO); }

// A bare "a.txt" has no parent path and gives ".", the working folder.
std::string Folder(const std::string& path) {
  std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// Makes sure a rename that just happened survives a crash; a folder that cannot be synced changes nothing.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

FileOutput::~FileOutput() { Abandon(); }

bool FileOutput::CheckTarget(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (path.empty()) return fail("no file name given");
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    // ENOENT also covers a missing folder; that case passes here and fails when Open creates the
    // temporary file.
    if (errno == ENOENT) return true;
    return fail("cannot write " + path + ": " + Reason(errno));
  }
  if (!S_ISREG(st.st_mode)) return fail("cannot write " + path + ": it exists and is not a regular file");
  // A rename needs write permission on the folder only, so without this check a read-only target
  // would be replaced.
  if (::access(path.c_str(), W_OK) != 0) return fail("cannot write " + path + ": " + Reason(errno));
  return true;
}

bool FileOutput::Open(const std::string& path, std::string* error) {
  Abandon();
  if (!CheckTarget(path, error)) return false;
  const std::filesystem::path target(path);
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") {
    if (error) *error = "cannot write " + path + ": not a file name";
    return false;
  }
  mode_t mode = 0666;  // less the umask, as for any new file
  struct stat st {};
  const bool replaces = ::stat(path.c_str(), &st) == 0;
  // The new file takes over the old one's permission bits: a regular file's 0100644 & 07777 leaves
  // 0644.
  if (replaces) mode = st.st_mode & 07777;

  // A fresh name beside the target; O_EXCL never opens what is already there, a link included.
  static std::atomic<unsigned> counter{0};
  const std::string folder = Folder(path);
  int fd = -1;
  int err = 0;
  // Only a name collision (EEXIST) is worth another try, since the counter then gives a new name;
  // other errors end the loop at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    const auto tick = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string temp = folder + "/." + name + "." + std::to_string(::getpid()) + "-" +
                             std::to_string(counter++) + "-" + std::to_string(tick % 1000000) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_temp = temp;
    } else {
      err = errno;
      if (err != EEXIST) break;
    }
  }
  if (fd < 0) {
    if (error) *error = "cannot write " + path + ": " + Reason(err);
    return false;
  }
  // The umask trims the mode passed to open, so the old permissions have to be set on the
  // descriptor afterwards.
  if (replaces) (void)::fchmod(fd, mode);
  m_file = ::fdopen(fd, "wb");
  if (!m_file) {
    err = errno;
    ::close(fd);
    ::unlink(m_temp.c_str());
    m_temp.clear();
    if (error) *error = "cannot write " + path + ": " + Reason(err);
    return false;
  }
  m_path = path;
  m_writeError = 0;
  return true;
}

void FileOutput::Write(std::string_view bytes) {
  if (!m_file || m_writeError || bytes.empty()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) m_writeError = errno ? errno : EIO;
}

bool FileOutput::Commit(std::string* error) {
  auto fail = [&](int err) {
    if (error) *error = "cannot write " + m_path + ": " + Reason(err);
    Abandon();
    return false;
  };
  if (!m_file) {
    if (error) *error = "cannot write " + (m_path.empty() ? std::string("a file that was not opened") : m_path);
    return false;
  }
  errno = 0;
  // fwrite may only have filled the buffer, so a full disk can first show up here. The earlier
  // error, if there is one, is kept.
  if (std::fflush(m_file) != 0 && !m_writeError) m_writeError = errno ? errno : EIO;
  // Catches failures of writers that used stream() directly and so never set m_writeError.
  if (std::ferror(m_file) && !m_writeError) m_writeError = EIO;
  if (m_writeError) return fail(m_writeError);
  // A file system that cannot sync a file (EINVAL) still keeps it.
  if (::fsync(::fileno(m_file)) != 0 && errno != EINVAL) return fail(errno);
  std::FILE* file = m_file;
  // fclose ends the stream even when it fails, so the member is cleared first and Abandon cannot
  // close it a second time.
  m_file = nullptr;
  if (std::fclose(file) != 0) {
    const int err = errno;
    ::unlink(m_temp.c_str());
    m_temp.clear();
    if (error) *error = "cannot write " + m_path + ": " + Reason(err);
    return false;
  }
  // Something may have taken the target's name meanwhile: still no device or folder is replaced.
  std::string message;
  bool placed = CheckTarget(m_path, &message);
  if (placed && ::rename(m_temp.c_str(), m_path.c_str()) != 0) {
    message = "cannot write " + m_path + ": " + Reason(errno);
    placed = false;
  }
  if (!placed) {
    if (error) *error = message;
    ::unlink(m_temp.c_str());
    m_temp.clear();
    return false;
  }
  // With the name cleared, the destructor has nothing left to remove.
  m_temp.clear();
  SyncFolder(Folder(m_path));
  return true;
}

void FileOutput::Abandon() {
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
  if (!m_temp.empty()) {
    ::unlink(m_temp.c_str());
    m_temp.clear();
  }
  m_writeError = 0;
}

bool FileOutput::WriteWhole(const std::string& path, std::string_view bytes, std::string* error) {
  FileOutput out;
  if (!out.Open(path, error)) return false;
  out.Write(bytes);
  return out.Commit(error);
}

}  // namespace ovalon
