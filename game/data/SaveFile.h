#pragma once
// The save file on disk: encoding (serialise, then encrypt) and decoding, and writes that survive a crash at
// any point. A file is replaced by writing a temporary file beside it (created afresh, never through a link
// left at its name), flushing it to the disk and renaming it over the old one, so a reader sees either the
// old or the new file, whole.
//
// Beside the save and its backup, the folder keeps a list of checksums ("checksums") of the files the game
// wrote there: damage that still decodes (a flipped bit in a value) shows as a file whose checksum is not on
// the list (and that has not been written since the list was). The save file's own format stays as it is; a
// folder without the list is read as before.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/data/KeyMaterial.h"
#include "game/data/SaveValue.h"

namespace ovalon {

class SaveIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file-system calls of a save, in one place so that a test can make any of them fail.
struct SaveFileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*close)(int fd);
  static const SaveFileCalls& System();
};

class SaveFile {
 public:
  // Files larger than this are not read, and a save that would be larger is not written (a save of the game
  // is far smaller).
  static constexpr size_t MAX_FILE_SIZE = 16u << 20;
  static constexpr const char* CHECKSUMS_NAME = "checksums";

  // Throws SaveIoError when the result would be larger than MAX_FILE_SIZE.
  static std::vector<uint8_t> Encode(const SaveDictionary& data, const KeyMaterial& key);
  // Throws CipherError or NrbfError when the bytes are not a save made with this key.
  static SaveDictionary Decode(std::span<const uint8_t> bytes, const KeyMaterial& key);

  static bool Exists(const std::string& path);
  // Throws SaveIoError when the file cannot be read or is larger than MAX_FILE_SIZE.
  static std::vector<uint8_t> ReadAll(const std::string& path);
  // Replaces `path` with `bytes` atomically. Throws SaveIoError.
  static void WriteAtomic(const std::string& path, std::span<const uint8_t> bytes);
  // Writes the new save: the new bytes go to a temporary file first; the checksum list is brought up to
  // date; then the current save file (if any) becomes the backup and the temporary file becomes the save
  // file, each by an atomic rename. Throws SaveIoError; the old files are then as they were.
  static void WriteWithBackup(const std::string& savePath, const std::string& backupPath,
                              std::span<const uint8_t> bytes);
  static std::string TempPathFor(const std::string& path) { return path + ".tmp"; }

  // The checksum of a file's bytes, and the list kept in `folder` (nullopt when there is none).
  static std::string Checksum(std::span<const uint8_t> bytes);
  static std::optional<std::vector<std::string>> ReadChecksums(const std::string& folder);
  // True when `path` was modified after the checksum list of its folder was written: a file another program
  // put there (a copy put back, another tool), not damage to a file the game wrote.
  static bool ChangedSinceChecksums(const std::string& path);
  // Puts the checksum of `bytes` first on the list of `folder` (the save tool writing into a save folder).
  static void RecordChecksum(const std::string& folder, std::span<const uint8_t> bytes);

  // Moves a file that could not be used out of the way, under its name with the date and time added
  // ("save.qd.damaged-2026-01-31-094512"); returns the new name (file name only). Throws SaveIoError.
  static std::string SetAside(const std::string& path);
  // The same as a copy, leaving the file in place.
  static std::string CopyAside(const std::string& path);

  // Replaces the file-system calls (nullptr: the system's).
  static void SetCalls(const SaveFileCalls* calls);

  // Crash simulation for tests: after `budget` units of work (one per byte written, one per rename) every
  // further write or rename fails as if the process had died there (nothing is cleaned up). nullopt turns it
  // off. unitsUsed() counts the units since the budget was last set.
  static void SetFaultBudget(std::optional<uint64_t> budget);
  static uint64_t unitsUsed();
};

}  // namespace ovalon
