#include "game/data/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/data/DesCipher.h"
#include "game/data/Nrbf.h"

namespace ovalon {

namespace {

std::optional<uint64_t> g_budget;
uint64_t g_used = 0;

// A simulated crash: the code above must not tidy up after it.
struct SimulatedCrash : SaveIoError {
  SimulatedCrash() : SaveIoError("simulated crash") {}
};

// Takes up to `want` units of the budget; returns how many may be used.
uint64_t Spend(uint64_t want) {
  if (!g_budget) {
    g_used += want;
    return want;
  }
  uint64_t left = *g_budget > g_used ? *g_budget - g_used : 0;
  uint64_t take = want < left ? want : left;
  g_used += take;
  return take;
}

[[noreturn]] void IoFail(const std::string& what, const std::string& path) {
  throw SaveIoError(what + " " + path + ": " + std::strerror(errno));
}

class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  int release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

void WriteFully(int fd, std::span<const uint8_t> bytes, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    size_t chunk = bytes.size() - done;
    if (chunk > (1u << 20)) chunk = 1u << 20;
    size_t allowed = static_cast<size_t>(Spend(chunk));
    size_t written = 0;
    while (written < allowed) {
      ssize_t n = ::write(fd, bytes.data() + done + written, allowed - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        IoFail("Could not write", path);
      }
      written += static_cast<size_t>(n);
    }
    done += written;
    if (allowed < chunk) throw SimulatedCrash();
  }
}

void Rename(const std::string& from, const std::string& to) {
  if (Spend(1) == 0) throw SimulatedCrash();
  if (::rename(from.c_str(), to.c_str()) != 0) IoFail("Could not rename " + from + " to", to);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes the renames in a folder durable.
void SyncFolder(const std::string& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// Writes `bytes` to a new temporary file next to `path`, flushed to the disk; returns its path.
std::string WriteTemp(const std::string& path, std::span<const uint8_t> bytes) {
  std::string temp = SaveFile::TempPathFor(path);
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0) IoFail("Could not create", temp);
  try {
    WriteFully(fd.get(), bytes, temp);
  } catch (const SimulatedCrash&) {
    throw;
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    IoFail("Could not flush", temp);
  }
  return temp;
}

}  // namespace

std::vector<uint8_t> SaveFile::Encode(const SaveDictionary& data, const KeyMaterial& key) {
  return DesCipher::Encrypt(key.key, key.iv, WriteNrbfDictionary(data));
}

SaveDictionary SaveFile::Decode(std::span<const uint8_t> bytes, const KeyMaterial& key) {
  return ReadNrbfDictionary(DesCipher::Decrypt(key.key, key.iv, bytes));
}

bool SaveFile::Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<uint8_t> SaveFile::ReadAll(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) IoFail("Could not open", path);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) IoFail("Could not read", path);
  if (!S_ISREG(st.st_mode)) throw SaveIoError("Not a file: " + path);
  if (static_cast<uint64_t>(st.st_size) > MAX_FILE_SIZE) throw SaveIoError("File too large: " + path);
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      // The file may have grown since the size was taken: read on, within the limit.
      if (bytes.size() >= MAX_FILE_SIZE) {
        uint8_t probe;
        ssize_t n = ::read(fd.get(), &probe, 1);
        if (n > 0) throw SaveIoError("File too large: " + path);
        break;
      }
      bytes.resize(bytes.size() + 4096 < MAX_FILE_SIZE ? bytes.size() + 4096 : MAX_FILE_SIZE);
    }
    ssize_t n = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      IoFail("Could not read", path);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

void SaveFile::WriteAtomic(const std::string& path, std::span<const uint8_t> bytes) {
  std::string temp = WriteTemp(path, bytes);
  Rename(temp, path);
  SyncFolder(FolderOf(path));
}

void SaveFile::WriteWithBackup(const std::string& savePath, const std::string& backupPath,
                               std::span<const uint8_t> bytes) {
  std::string temp = WriteTemp(savePath, bytes);
  // Between these two renames there is no save file, only the backup (the old data) and the complete
  // temporary file; a load then recovers the old data from the backup.
  if (Exists(savePath)) Rename(savePath, backupPath);
  Rename(temp, savePath);
  SyncFolder(FolderOf(savePath));
}

void SaveFile::SetFaultBudget(std::optional<uint64_t> budget) {
  g_budget = budget;
  g_used = 0;
}

uint64_t SaveFile::unitsUsed() { return g_used; }

}  // namespace ovalon
