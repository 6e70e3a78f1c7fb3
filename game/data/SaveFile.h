#pragma once
// The save file on disk: encoding (serialise, then encrypt) and decoding, and writes that survive a crash at
// any point. A file is replaced by writing a temporary file beside it, flushing it to the disk and renaming
// it over the old one, so a reader sees either the old or the new file, whole.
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

class SaveFile {
 public:
  // Files larger than this are not read (a save of the game is far smaller).
  static constexpr size_t MAX_FILE_SIZE = 16u << 20;

  static std::vector<uint8_t> Encode(const SaveDictionary& data, const KeyMaterial& key);
  // Throws CipherError or NrbfError when the bytes are not a save made with this key.
  static SaveDictionary Decode(std::span<const uint8_t> bytes, const KeyMaterial& key);

  static bool Exists(const std::string& path);
  // Throws SaveIoError when the file cannot be read or is larger than MAX_FILE_SIZE.
  static std::vector<uint8_t> ReadAll(const std::string& path);
  // Replaces `path` with `bytes` atomically. Throws SaveIoError.
  static void WriteAtomic(const std::string& path, std::span<const uint8_t> bytes);
  // Writes the new save: the new bytes go to a temporary file first; then the current save file (if any)
  // becomes the backup and the temporary file becomes the save file, each by an atomic rename.
  static void WriteWithBackup(const std::string& savePath, const std::string& backupPath,
                              std::span<const uint8_t> bytes);
  static std::string TempPathFor(const std::string& path) { return path + ".tmp"; }

  // Crash simulation for tests: after `budget` units of work (one per byte written, one per rename) every
  // further write or rename fails as if the process had died there (nothing is cleaned up). nullopt turns it
  // off. unitsUsed() counts the units since the budget was last set.
  static void SetFaultBudget(std::optional<uint64_t> budget);
  static uint64_t unitsUsed();
};

}  // namespace ovalon
