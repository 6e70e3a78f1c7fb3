#include "game/data/SaveReading.h"

#include <algorithm>
#include <array>
#include <exception>

#include "game/data/DesCipher.h"
#include "game/data/KeyMaterial.h"
#include "game/data/Nrbf.h"
#include "game/data/SaveFile.h"
#include "game/data/SaveKeyRules.h"

namespace ovalon {

namespace {

// How every save the game or the platform's formatter writes begins: the stream header with root id 1 and
// header id -1. DES ignores the lowest bit of each key byte, so two identifier bytes give the same key; they
// differ in the IV, and only the right one gives this block exactly.
constexpr std::array<uint8_t, 8> kFirstBlock{nrbf::SerializedStreamHeader, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF};

// Tries the preferred key, then every other: true with the dictionary and the byte when one opens the file.
bool DecodeWithAnyKey(const std::vector<uint8_t>& bytes, std::optional<uint8_t> preferred, SaveReading& out,
                      std::string& error) {
  auto tryByte = [&](uint8_t b, bool quickTest) {
    const KeyMaterial key = KeyMaterial::FromByte(b);
    // Most wrong keys fail on the first or last block; only the few that pass are decrypted whole.
    if (quickTest && !DesCipher::MightOpen(key.key, key.iv, bytes, kFirstBlock)) return false;
    try {
      out.data = SaveFile::Decode(bytes, key);
      out.identifierByte = b;
      return true;
    } catch (const std::exception& e) {
      if (!quickTest) error = e.what();
      return false;
    }
  };
  if (preferred && tryByte(*preferred, false)) return true;
  for (int b = 0; b < KeyMaterial::BYTE_COUNT; ++b)
    if ((!preferred || b != *preferred) && tryByte(static_cast<uint8_t>(b), true)) return true;
  if (error.empty()) error = "no key of the game opens it";
  return false;
}

}  // namespace

std::string SaveReading::Verdict() const {
  switch (state) {
    case State::Missing: return "missing";
    case State::Unreadable: return "damaged: " + (problems.empty() ? std::string("unreadable") : problems.front());
    case State::Decoded: break;
  }
  if (sound()) return "loads (" + std::to_string(data.size()) + " keys)";
  std::string text = "damaged (" + std::to_string(data.size()) + " keys decode): ";
  for (size_t i = 0; i < problems.size(); ++i) text += (i ? "; " : "") + problems[i];
  return text;
}

SaveReading ReadSaveFile(const std::string& path, std::optional<uint8_t> preferredByte,
                         const std::optional<std::vector<std::string>>& checksums) {
  SaveReading r;
  r.path = path;
  if (!SaveFile::Exists(path)) return r;
  r.state = SaveReading::State::Unreadable;
  try {
    r.bytes = SaveFile::ReadAll(path);
  } catch (const std::exception& e) {
    r.problems.push_back(e.what());
    return r;
  }
  std::string error;
  if (!DecodeWithAnyKey(r.bytes, preferredByte, r, error)) {
    r.problems.push_back("does not decode as a save (" + error + ")");
    return r;
  }
  r.state = SaveReading::State::Decoded;
  if (checksums) {
    const std::string sum = SaveFile::Checksum(r.bytes);
    if (std::find(checksums->begin(), checksums->end(), sum) == checksums->end() &&
        !SaveFile::ChangedSinceChecksums(path)) {
      r.checksumMismatch = true;
      r.problems.push_back("its checksum is not the one the game wrote");
    }
  }
  for (const auto& [key, value] : r.data) {
    std::string problem = CheckSaveEntry(key, value);
    if (problem.empty()) continue;
    r.mistyped.push_back(key);
    r.problems.push_back(std::move(problem));
  }
  return r;
}

int ChooseSaveReading(const std::vector<SaveReading>& readings) {
  auto first = [&](auto&& good) {
    for (size_t i = 0; i < readings.size(); ++i)
      if (good(readings[i])) return static_cast<int>(i);
    return -1;
  };
  int i = first([](const SaveReading& r) { return r.sound(); });
  if (i < 0) i = first([](const SaveReading& r) { return r.decoded() && r.mistyped.empty(); });
  if (i < 0) i = first([](const SaveReading& r) { return r.decoded(); });
  return i;
}

SaveDictionary WithoutMistypedKeys(const SaveReading& reading) {
  SaveDictionary d = reading.data;
  for (const std::string& key : reading.mistyped) d.Remove(key);
  return d;
}

}  // namespace ovalon
