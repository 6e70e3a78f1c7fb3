#pragma once
// Reading the save and its backup, the way both the game and ovalon-save judge them: each file is opened
// with the key of this installation first and then with every other key the game could have made (a lost
// preferences file or another installation's folder still opens); a file whose known key holds the wrong
// type, or whose checksum is not on the folder's list, is damaged. The first sound file wins; where none is
// sound, a file that decodes is better than none.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/data/SaveValue.h"

namespace ovalon {

struct SaveReading {
  enum class State { Missing, Unreadable, Decoded };

  std::string path;
  State state = State::Missing;
  SaveDictionary data;               // as decoded, wrongly typed keys included
  std::vector<uint8_t> bytes;        // the file as read
  std::vector<std::string> mistyped; // the known keys holding another type
  std::vector<std::string> problems; // what is wrong, one line each ("key \"Cash\": ...")
  bool checksumMismatch = false;     // the folder keeps a checksum list and this file, older than the list,
                                     // is not on it
  uint8_t identifierByte = 0;        // the byte of the key that opened it

  bool decoded() const { return state == State::Decoded; }
  bool sound() const { return decoded() && mistyped.empty() && !checksumMismatch; }
  // "loads", or why not.
  std::string Verdict() const;
};

// Reads one file. `preferredByte` (the identifier byte of this installation, when known) is tried first.
// `checksums` is the folder's list, nullopt when it keeps none.
SaveReading ReadSaveFile(const std::string& path, std::optional<uint8_t> preferredByte,
                         const std::optional<std::vector<std::string>>& checksums);

// The index of the reading to load from, -1 for none: the first sound one, else the first that decodes
// with every key of the right type, else the first that decodes.
int ChooseSaveReading(const std::vector<SaveReading>& readings);

// Removes the wrongly typed keys of a reading, so that they read as their defaults.
SaveDictionary WithoutMistypedKeys(const SaveReading& reading);

}  // namespace ovalon
