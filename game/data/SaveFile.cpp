#include "game/data/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nettle/sha2.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "game/data/DesCipher.h"
#include "game/data/Nrbf.h"

namespace ovalon {

namespace {

std::optional<uint64_t> g_budget;
uint64_t g_used = 0;
const SaveFileCalls* g_calls = nullptr;

const SaveFileCalls& Calls() { return g_calls ? *g_calls : SaveFileCalls::System(); }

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
    if (m_fd >= 0) Calls().close(m_fd);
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
      ssize_t n = Calls().write(fd, bytes.data() + done + written, allowed - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        IoFail("Could not write", path);
      }
      if (n == 0) {  // nothing taken and no reason given: the disk is full
        errno = ENOSPC;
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
  if (Calls().rename(from.c_str(), to.c_str()) != 0) IoFail("Could not rename " + from + " to", to);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes the renames in a folder durable. The files are already whole on the disk; a folder that cannot be
// flushed is left to the system.
void SyncFolder(const std::string& folder) {
  Fd fd(Calls().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (fd.get() >= 0) Calls().fsync(fd.get());
}

// Writes `bytes` to a new temporary file next to `path`, flushed to the disk; returns its path. The
// temporary file is made afresh: whatever sits at its name (a file left by a crash, a link) is removed
// first, and the file is created exclusively, so the bytes never go through a link to somewhere else.
std::string WriteTemp(const std::string& path, std::span<const uint8_t> bytes) {
  std::string temp = SaveFile::TempPathFor(path);
  ::unlink(temp.c_str());
  Fd fd(Calls().open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.get() < 0) IoFail("Could not create", temp);
  try {
    WriteFully(fd.get(), bytes, temp);
  } catch (const SimulatedCrash&) {
    throw;
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  if (Calls().fsync(fd.get()) != 0 || Calls().close(fd.release()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    IoFail("Could not flush", temp);
  }
  return temp;
}

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string ChecksumsPath(const std::string& folder) { return folder + "/" + SaveFile::CHECKSUMS_NAME; }

void WriteChecksums(const std::string& folder, const std::vector<std::string>& sums) {
  std::string text;
  for (const std::string& sum : sums) text += sum + "\n";
  SaveFile::WriteAtomic(ChecksumsPath(folder),
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool Listed(const std::vector<std::string>& list, const std::string& sum) {
  return std::find(list.begin(), list.end(), sum) != list.end();
}

// The list before the save's renames: the new file, and of the files there now those the list vouches for
// (all of them when there is no list yet), so that whichever moment a crash picks, every file in place is
// on the list, while damage that came to a file after it was written stays off it.
void UpdateChecksums(const std::string& folder, const std::string& newSum, const std::string& savePath,
                     const std::string& backupPath) {
  std::optional<std::vector<std::string>> old = SaveFile::ReadChecksums(folder);
  std::vector<std::string> sums{newSum};
  for (const std::string& path : {savePath, backupPath}) {
    if (!SaveFile::Exists(path)) continue;
    std::string sum;
    try {
      sum = SaveFile::Checksum(SaveFile::ReadAll(path));
    } catch (const SaveIoError&) {
      continue;  // a file that cannot be read is vouched for by nobody
    }
    if ((!old || Listed(*old, sum)) && !Listed(sums, sum)) sums.push_back(sum);
  }
  WriteChecksums(folder, sums);
}

std::string AsideName(const std::string& path) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &tm);
  std::string base = path + ".damaged-" + stamp, name = base;
  struct stat st;
  for (int n = 2; ::lstat(name.c_str(), &st) == 0; ++n) name = base + "-" + std::to_string(n);
  return name;
}

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

const SaveFileCalls& SaveFileCalls::System() {
  static const SaveFileCalls calls{
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      [](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
      [](int fd) { return ::fsync(fd); },
      [](const char* from, const char* to) { return ::rename(from, to); },
      [](int fd) { return ::close(fd); },
  };
  return calls;
}

void SaveFile::SetCalls(const SaveFileCalls* calls) { g_calls = calls; }

std::vector<uint8_t> SaveFile::Encode(const SaveDictionary& data, const KeyMaterial& key) {
  std::vector<uint8_t> bytes = DesCipher::Encrypt(key.key, key.iv, WriteNrbfDictionary(data));
  // A file the game would refuse to read is not written.
  if (bytes.size() > MAX_FILE_SIZE)
    throw SaveIoError("the save would be " + std::to_string(bytes.size()) + " bytes, more than the " +
                      std::to_string(MAX_FILE_SIZE) + " a save may have");
  return bytes;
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
  const std::string folder = FolderOf(savePath);
  std::string temp = WriteTemp(savePath, bytes);
  try {
    UpdateChecksums(folder, Checksum(bytes), savePath, backupPath);
    // Between these two renames there is no save file, only the backup (the old data) and the complete
    // temporary file; a load then recovers the old data from the backup.
    if (Exists(savePath)) Rename(savePath, backupPath);
    Rename(temp, savePath);
  } catch (const SimulatedCrash&) {
    throw;
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
  SyncFolder(folder);
}

std::string SaveFile::Checksum(std::span<const uint8_t> bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), bytes.data());
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  return Hex(digest, sizeof digest);
}

std::optional<std::vector<std::string>> SaveFile::ReadChecksums(const std::string& folder) {
  const std::string path = ChecksumsPath(folder);
  if (!Exists(path)) return std::nullopt;
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadAll(path);
  } catch (const SaveIoError&) {
    return std::nullopt;
  }
  // A list that is not one checksum per line says nothing: the files are read as if there were none.
  std::vector<std::string> sums;
  std::string line;
  for (uint8_t c : bytes) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (line.size() != 2 * SHA256_DIGEST_SIZE ||
        line.find_first_not_of("0123456789abcdef") != std::string::npos)
      return std::nullopt;
    sums.push_back(line);
    line.clear();
  }
  if (!line.empty() || sums.empty()) return std::nullopt;
  return sums;
}

bool SaveFile::ChangedSinceChecksums(const std::string& path) {
  struct stat file, list;
  if (::stat(path.c_str(), &file) != 0 || ::stat(ChecksumsPath(FolderOf(path)).c_str(), &list) != 0) return false;
  if (file.st_mtim.tv_sec != list.st_mtim.tv_sec) return file.st_mtim.tv_sec > list.st_mtim.tv_sec;
  return file.st_mtim.tv_nsec > list.st_mtim.tv_nsec;
}

void SaveFile::RecordChecksum(const std::string& folder, std::span<const uint8_t> bytes) {
  std::vector<std::string> sums{Checksum(bytes)};
  if (auto old = ReadChecksums(folder))
    for (const std::string& sum : *old)
      if (sums.size() < 4 && !Listed(sums, sum)) sums.push_back(sum);
  WriteChecksums(folder, sums);
}

std::string SaveFile::SetAside(const std::string& path) {
  std::string aside = AsideName(path);
  Rename(path, aside);
  return FileName(aside);
}

std::string SaveFile::CopyAside(const std::string& path) {
  std::string aside = AsideName(path);
  WriteAtomic(aside, ReadAll(path));
  return FileName(aside);
}

void SaveFile::SetFaultBudget(std::optional<uint64_t> budget) {
  g_budget = budget;
  g_used = 0;
}

uint64_t SaveFile::unitsUsed() { return g_used; }

}  // namespace ovalon
