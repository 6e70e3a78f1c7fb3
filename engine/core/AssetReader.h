#pragma once
// Typed, bounded reading of a JSON data asset. Each asset's loader declares one table of the keys it reads,
// next to the loader: a key's path, its bounds and whether it must be there. The reader checks every value it
// hands out against its key's bounds, and refuses a key the table does not know, so that no value of an
// edited or damaged file can exhaust memory, hang a loop, divide by zero or run as nonsense.
//
//   constexpr AssetRange kTrack[] = {field::Number("segments", 16, 4096), field::Number("stalls.count", 1, 64)};
//   AssetReader r = AssetReader::Open("track", kTrack);
//   int segments = r.Int("segments");
//
// Key paths: "stalls.count" (a member of an object), "bodies[].mass" (a member of every entry of a list),
// "modes.*.minSpeed" (a member of every member of an object whose members the loader names). Keys that begin
// with "_" are comments. Every error is an AssetError of one line naming the file and the key:
//   assets/track.json: segments: 2000000000 is out of range (16 to 4096)
// A loader that reads a key its table has no row for throws std::logic_error (the tests that load the shipped
// assets find it).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Resources.h"

namespace ovalon {

struct AssetRange {
  enum class Kind : uint8_t { Number, Text, Flag, List, Numbers, Section };
  std::string_view key;
  Kind kind = Kind::Number;
  // A number's bounds; a text's length in bytes; a list's number of entries; each number of a list of numbers.
  double min = 0, max = 0;
  bool required = true;
  // A list of numbers ([x, y, z], a colour, a list of points): how many entries it holds.
  uint32_t minCount = 0, maxCount = 0;
};
using AssetRanges = std::span<const AssetRange>;

namespace field {
enum Presence : bool { optional = false, required = true };
constexpr AssetRange Number(std::string_view key, double min, double max, Presence p = required) {
  return {key, AssetRange::Kind::Number, min, max, p};
}
constexpr AssetRange Text(std::string_view key, uint32_t minLength, uint32_t maxLength, Presence p = required) {
  return {key, AssetRange::Kind::Text, double(minLength), double(maxLength), p};
}
constexpr AssetRange Flag(std::string_view key, Presence p = required) {
  return {key, AssetRange::Kind::Flag, 0, 1, p};
}
// A list whose entries are objects (their keys have rows of their own: "bodies[].mass"), or entries the loader
// reads itself.
constexpr AssetRange List(std::string_view key, uint32_t minCount, uint32_t maxCount, Presence p = required) {
  return {key, AssetRange::Kind::List, double(minCount), double(maxCount), p};
}
// A list of numbers, each in [min, max]; or a list of such lists (points, colours), read with FloatLists.
constexpr AssetRange Numbers(std::string_view key, double min, double max, uint32_t minCount, uint32_t maxCount,
                             Presence p = required) {
  return {key, AssetRange::Kind::Numbers, min, max, p, minCount, maxCount};
}
// An object of the file that another loader reads with a table of its own (AssetReader::OpenSection).
constexpr AssetRange Section(std::string_view key) { return {key, AssetRange::Kind::Section, 0, 0, required}; }
}  // namespace field

class AssetReader {
 public:
  // A document read as `where` ("assets/roster.json") under its table: the top level must be an object and
  // every key in it one the table knows.
  AssetReader(const nlohmann::json& doc, std::string where, AssetRanges ranges);
  // Reads an asset through Resources::Load.
  static AssetReader Open(std::string_view assetName, AssetRanges ranges);
  // Reads one object of an asset ("modes" of the tuning) under a table of its own, whose rows are paths
  // inside that object; messages name the whole path ("modes.Ovalon.minSpeed").
  static AssetReader OpenSection(std::string_view assetName, std::string_view section, AssetRanges ranges);

  bool Has(std::string_view key) const;
  double Double(std::string_view key) const;
  float Float(std::string_view key) const;
  int Int(std::string_view key) const;
  bool Bool(std::string_view key) const;
  std::string String(std::string_view key) const;
  // An optional key that is absent gives the fallback (one that is there is checked as always).
  float Float(std::string_view key, float fallback) const;
  int Int(std::string_view key, int fallback) const;
  bool Bool(std::string_view key, bool fallback) const;
  std::string String(std::string_view key, const std::string& fallback) const;
  // A list of numbers, checked against its row (each number's bounds, the list's length).
  std::vector<float> Floats(std::string_view key) const;
  // A list of lists of numbers (points, colours): the row bounds the numbers and the outer length, the
  // caller the inner one.
  std::vector<std::vector<float>> FloatLists(std::string_view key, size_t minInner, size_t maxInner) const;
  // A list (of any entries) of the length its row allows.
  const nlohmann::json& Array(std::string_view key) const;
  // An object member; its keys are rows "key.member".
  AssetReader Object(std::string_view key) const;
  // The entries of a list of objects ("key[].member" rows), named "key[2]" in messages.
  std::vector<AssetReader> Objects(std::string_view key) const;
  // The members of an object whose names the loader checks ("key.*.member" rows), comments left out.
  std::vector<std::pair<std::string, AssetReader>> Members(std::string_view key) const;
  // The member names of this object, comments left out.
  std::vector<std::string> Names() const;

  const nlohmann::json& json() const { return *m_json; }
  const std::string& where() const { return m_where; }
  // Throws AssetError: "<file>: <key path>: <problem>".
  [[noreturn]] void Fail(std::string_view key, std::string_view problem) const;
  // "16", "0.25", "1e+308": a number as messages show it.
  static std::string Show(double value);

 private:
  AssetReader(const nlohmann::json& json, std::string where, AssetRanges ranges, std::string path,
              std::string pattern);
  const AssetRange& Row(std::string_view key, AssetRange::Kind kind) const;
  // The value, or null when an optional key is absent; throws when a required one is.
  const nlohmann::json* Find(std::string_view key, const AssetRange& row) const;
  double CheckedNumber(std::string_view key, const nlohmann::json& v, const AssetRange& row, bool whole) const;
  void CheckCount(std::string_view key, size_t count, double min, double max) const;
  void CheckKeys(const nlohmann::json& value, const std::string& path, const std::string& pattern) const;
  std::string Path(std::string_view key) const;
  std::string Pattern(std::string_view key) const;

  const nlohmann::json* m_json;
  std::string m_where;
  AssetRanges m_ranges;
  std::string m_path;     // "bodies[2].wheels": where this object is, as messages show it
  std::string m_pattern;  // "bodies[].wheels": the same, as the table's rows name it
};

}  // namespace ovalon
