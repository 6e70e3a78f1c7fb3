#pragma once
// The values a save holds: a dictionary from text keys to boxed values of five types.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace ovalon {

// Alternatives in this order: 32-bit int, bool, 32-bit float, 64-bit float, text.
using SaveValue = std::variant<int32_t, bool, float, double, std::string>;

enum class SaveValueType { Int = 0, Bool = 1, Float = 2, Double = 3, String = 4 };
inline SaveValueType TypeOf(const SaveValue& v) { return static_cast<SaveValueType>(v.index()); }
// A hash of text (SipHash-1-3) or of an integer, keyed with a secret drawn once per process: a save file
// cannot be crafted to make look-ups slow.
uint64_t KeyedHash(std::string_view s);
uint64_t KeyedHash(int64_t v);

// "int", "bool", "float", "double", "string" (the save tool's JSON names).
const char* SaveValueTypeName(SaveValueType type);

// A dictionary that keeps the order in which keys were first added (removing a key moves the last entry
// into its place), with hashed look-up.
class SaveDictionary {
 public:
  using Entry = std::pair<std::string, SaveValue>;

  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  void clear() { m_entries.clear(); m_index.clear(); }
  void reserve(size_t n) { m_entries.reserve(n); m_index.reserve(n); }

  const SaveValue* Find(std::string_view key) const;
  SaveValue* Find(std::string_view key);
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  // Inserts or replaces.
  void Set(std::string key, SaveValue value);
  // Adds a key that must not be present yet; returns false (and changes nothing) when it is.
  bool Add(std::string key, SaveValue value);
  bool Remove(std::string_view key);

  std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
  std::vector<Entry>::const_iterator end() const { return m_entries.end(); }
  const std::vector<Entry>& entries() const { return m_entries; }

  // Same keys with equal values, in any order.
  bool operator==(const SaveDictionary& other) const;

 private:
  // Keyed with a secret drawn once per process, so that a hostile save cannot pick keys that collide.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const;
  };
  std::vector<Entry> m_entries;
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> m_index;
};

}  // namespace ovalon
