#pragma once
// A file written whole or not at all: the bytes go to a new file beside the target (created exclusively,
// never through a link), every write is checked, and only once the bytes are on the disk does the new file
// replace the target. A failed write (a full disk, a read-only folder) leaves the target as it was and no
// half file behind. A target that exists and is not a regular file (a device, a folder, a fifo, a link) is
// refused: a screenshot never replaces /dev/full.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace ovalon {

class FileOutput {
 public:
  FileOutput() = default;
  // Abandons an output that was not committed.
  ~FileOutput();
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  // Checks the target and makes the new file beside it. False with a message naming the target.
  bool Open(const std::string& path, std::string* error);
  // Appends bytes; a failure is remembered and reported by Commit.
  void Write(std::string_view bytes);
  // The open stream, for writers that take one (null before Open); its errors are reported by Commit.
  std::FILE* stream() const { return m_file; }
  bool isOpen() const { return m_file != nullptr; }
  // Flushes, syncs and closes the new file, then puts it in the target's place. False with a message (the
  // new file is removed and the target left alone).
  bool Commit(std::string* error);
  // Closes and removes the new file; the target is left alone.
  void Abandon();

  // The whole file in one go: Open, Write, Commit.
  static bool WriteWhole(const std::string& path, std::string_view bytes, std::string* error);
  // False with a message when `path` exists and is not a regular file (nothing is written).
  static bool CheckTarget(const std::string& path, std::string* error);

 private:
  std::string m_path;
  std::string m_temp;
  std::FILE* m_file = nullptr;
  int m_writeError = 0;  // errno of the first failed write
};

}  // namespace ovalon
