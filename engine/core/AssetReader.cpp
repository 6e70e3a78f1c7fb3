/*
 * Checks a JSON document against a loader's table in two stages. On construction CheckKeys walks
 * the document and refuses unknown keys; later each typed getter finds its row with Row, its value
 * with Find, and checks type and bounds before returning it. Readers for nested objects share the
 * document and the table through a pointer and a span, so both must outlive them. Each reader
 * carries two names for its place: a path with real indexes for messages, and a pattern for
 * finding rows.
 */
#include "engine/core/AssetReader.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace ovalon {

namespace {

// "bodies[].wheels.radius" -> "bodies", "[]", "wheels", "radius".
std::vector<std::string_view> Components(std::string_view path) {
  // The parts are views into path, so they must not outlive it. Whatever stands between the
  // brackets becomes "[]". In "bodies[].wheels" the search resumes at the '.' after ']', which
  // gives an empty part that the end > start test drops.
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find_first_of(".[", start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) out.push_back(path.substr(start, end - start));
    if (end < path.size() && path[end] == '[') {
      out.push_back("[]");
      end = path.find(']', end);
      if (end == std::string_view::npos) break;
    }
    start = end + 1;
  }
  return out;
}

// "*" in a row stands for any member name but not for a list entry, so "modes.*" does not match
// "modes[]".
bool Same(std::string_view row, std::string_view actual) {
  return row == actual || (row == "*" && actual != "[]");
}

// Whether the row's key names this path (whole), or lies below it (prefix).
bool Matches(std::string_view rowKey, std::string_view pattern, bool below) {
  const std::vector<std::string_view> r = Components(rowKey), p = Components(pattern);
  // With below set, the row must be strictly longer: "stalls.count" lies below "stalls", but not
  // below itself.
  if (below ? r.size() <= p.size() : r.size() != p.size()) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (!Same(r[i], p[i])) return false;
  return true;
}

std::string Join(const std::string& base, std::string_view key) {
  return base.empty() ? std::string(key) : base + "." + std::string(key);
}

}  // namespace

// Whole values below 1e15 print without a point or exponent, and the limit keeps the cast within
// long long; others get the shortest digits that read back as the same double.
std::string AssetReader::Show(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// The members are set by the delegated constructor first, since CheckKeys needs m_ranges and where
// has been moved into m_where.
AssetReader::AssetReader(const nlohmann::json& doc, std::string where, AssetRanges ranges)
    : AssetReader(doc, std::move(where), ranges, "", "") {
  if (!doc.is_object()) throw AssetError(m_where + ": the top level must be an object");
  CheckKeys(doc, "", "");
}

// Checks no keys: nested readers are made from objects that the walk from the top has already
// covered.
AssetReader::AssetReader(const nlohmann::json& json, std::string where, AssetRanges ranges, std::string path,
                         std::string pattern)
    : m_json(&json), m_where(std::move(where)), m_ranges(ranges), m_path(std::move(path)),
      m_pattern(std::move(pattern)) {}

AssetReader AssetReader::Open(std::string_view assetName, AssetRanges ranges) {
  return AssetReader(Resources::Load(assetName), Resources::DisplayName(assetName), ranges);
}

AssetReader AssetReader::OpenSection(std::string_view assetName, std::string_view section, AssetRanges ranges) {
  const nlohmann::json& doc = Resources::Load(assetName);
  const std::string where = Resources::DisplayName(assetName);
  if (!doc.is_object()) throw AssetError(where + ": the top level must be an object");
  auto it = doc.find(section);
  if (it == doc.end()) throw AssetError(where + ": " + std::string(section) + ": is missing");
  if (!it->is_object()) throw AssetError(where + ": " + std::string(section) + ": must be an object");
  // The path starts at the section but the pattern starts empty, so a row "*.minSpeed" matches
  // while messages say "modes.Ovalon.minSpeed".
  AssetReader r(*it, where, ranges, std::string(section), "");
  r.CheckKeys(*it, r.m_path, "");
  return r;
}

std::string AssetReader::Path(std::string_view key) const { return Join(m_path, key); }
std::string AssetReader::Pattern(std::string_view key) const { return Join(m_pattern, key); }

// Does not return, so getters can dereference the value straight after a failed-null test.
void AssetReader::Fail(std::string_view key, std::string_view problem) const {
  throw AssetError(m_where + ": " + Path(key) + ": " + std::string(problem));
}

// Every key of the object is one the table names, or an object or a list on the way to one.
void AssetReader::CheckKeys(const nlohmann::json& object, const std::string& path,
                            const std::string& pattern) const {
  for (const auto& [key, value] : object.items()) {
    // A comment key is skipped with everything beneath it.
    if (!key.empty() && key[0] == '_') continue;
    const std::string childPath = Join(path, key), childPattern = Join(pattern, key);
    // row is the first row naming this key itself; below tells whether some row names something
    // inside it. With only "stalls.count" in the table, "stalls" has no row but below is true, so
    // it must be an object and is walked. "segments" has a row and nothing below, so its value is
    // left to the getter.
    const AssetRange* row = nullptr;
    bool below = false;
    for (const AssetRange& r : m_ranges) {
      if (!row && Matches(r.key, childPattern, false)) row = &r;
      if (!below && Matches(r.key, childPattern, true)) below = true;
    }
    if (!row && !below) throw AssetError(m_where + ": " + childPath + ": is not a key the game reads");
    // A section's contents are checked against the other loader's table, in OpenSection.
    if (!below || (row && row->kind == AssetRange::Kind::Section)) continue;
    if (value.is_object() && !row) {
      CheckKeys(value, childPath, childPattern);
    } else if (value.is_array() && row && row->kind == AssetRange::Kind::List) {
      // Entries that are not objects are passed over here; Objects refuses them when the list is
      // read.
      for (size_t i = 0; i < value.size(); ++i)
        if (value[i].is_object())
          CheckKeys(value[i], childPath + "[" + std::to_string(i) + "]", childPattern + "[]");
    } else if (!row) {
      // Reached when only deeper rows exist and the value is no object, such as "stalls": 5. A
      // list also ends here unless it has a List row of its own.
      throw AssetError(m_where + ": " + childPath + ": must be an object");
    }
  }
}

// The first matching row wins, so a row for one named member must stand before a "*" row that also
// fits. A missing row or a wrong kind is a mistake in the loader, not the file, hence logic_error
// instead of AssetError.
const AssetRange& AssetReader::Row(std::string_view key, AssetRange::Kind kind) const {
  const std::string pattern = Pattern(key);
  for (const AssetRange& r : m_ranges)
    if (Matches(r.key, pattern, false)) {
      if (r.kind != kind) throw std::logic_error(m_where + ": " + pattern + " is read as another kind than its row");
      return r;
    }
  throw std::logic_error(m_where + ": " + pattern + " has no row in the loader's table");
}

// A key whose value is JSON null counts as present, so it gets no fallback and the getter's type
// test refuses it.
const nlohmann::json* AssetReader::Find(std::string_view key, const AssetRange& row) const {
  auto it = m_json->find(key);
  if (it != m_json->end()) return &*it;
  if (row.required) Fail(key, "is missing");
  return nullptr;
}

bool AssetReader::Has(std::string_view key) const { return m_json->find(key) != m_json->end(); }

double AssetReader::CheckedNumber(std::string_view key, const nlohmann::json& v, const AssetRange& row,
                                  bool whole) const {
  if (!v.is_number()) Fail(key, whole ? "must be a whole number" : "must be a number");
  const double d = v.get<double>();
  // 2.0 passes as whole and 2.5 does not; an infinite value is left for the range test.
  if (whole && std::isfinite(d) && d != std::floor(d)) Fail(key, Show(d) + " is not a whole number");
  // Written as a negated "inside" test so that NaN, for which every comparison is false, is
  // refused too.
  if (!(d >= row.min && d <= row.max))
    Fail(key, Show(d) + " is out of range (" + Show(row.min) + " to " + Show(row.max) + ")");
  return d;
}

void AssetReader::CheckCount(std::string_view key, size_t count, double min, double max) const {
  const double n = static_cast<double>(count);
  if (n < min || n > max)
    Fail(key, "holds " + std::to_string(count) + (count == 1 ? " entry" : " entries") + " (" + Show(min) + " to " +
                  Show(max) + ")");
}

double AssetReader::Double(std::string_view key) const {
  const AssetRange& row = Row(key, AssetRange::Kind::Number);
  const nlohmann::json* v = Find(key, row);
  // Find has already thrown for a required key; this catches an optional one read without a
  // fallback.
  if (!v) Fail(key, "is missing");
  return CheckedNumber(key, *v, row, false);
}

float AssetReader::Float(std::string_view key) const { return static_cast<float>(Double(key)); }

int AssetReader::Int(std::string_view key) const {
  const AssetRange& row = Row(key, AssetRange::Kind::Number);
  const nlohmann::json* v = Find(key, row);
  if (!v) Fail(key, "is missing");
  const double d = CheckedNumber(key, *v, row, true);
  // A row's bounds may be wider than int, and casting a double that does not fit is undefined, so
  // this comes before the cast.
  if (!(d >= INT32_MIN && d <= INT32_MAX)) Fail(key, Show(d) + " is out of range");
  return static_cast<int>(d);
}

bool AssetReader::Bool(std::string_view key) const {
  const AssetRange& row = Row(key, AssetRange::Kind::Flag);
  const nlohmann::json* v = Find(key, row);
  if (!v) Fail(key, "is missing");
  if (!v->is_boolean()) Fail(key, "must be true or false");
  return v->get<bool>();
}

std::string AssetReader::String(std::string_view key) const {
  const AssetRange& row = Row(key, AssetRange::Kind::Text);
  const nlohmann::json* v = Find(key, row);
  if (!v) Fail(key, "is missing");
  if (!v->is_string()) Fail(key, "must be text");
  const std::string& s = v->get_ref<const std::string&>();
  // Length is in bytes, not characters: an "é" in UTF-8 counts as 2.
  if (s.size() < row.min || s.size() > row.max)
    Fail(key, "is " + std::to_string(s.size()) + " bytes long (" + Show(row.min) + " to " + Show(row.max) + ")");
  // unsigned char matters: as signed values, UTF-8 bytes from 0x80 up would be negative and fail
  // the < 0x20 test.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) Fail(key, "must not hold control characters");
  return s;
}

// Row runs even when the key is absent, so a key missing from the table is found without a file
// that uses it. The fallback itself is not checked against the bounds.
float AssetReader::Float(std::string_view key, float fallback) const {
  return Find(key, Row(key, AssetRange::Kind::Number)) ? Float(key) : fallback;
}
int AssetReader::Int(std::string_view key, int fallback) const {
  return Find(key, Row(key, AssetRange::Kind::Number)) ? Int(key) : fallback;
}
bool AssetReader::Bool(std::string_view key, bool fallback) const {
  return Find(key, Row(key, AssetRange::Kind::Flag)) ? Bool(key) : fallback;
}
std::string AssetReader::String(std::string_view key, const std::string& fallback) const {
  return Find(key, Row(key, AssetRange::Kind::Text)) ? String(key) : fallback;
}

std::vector<float> AssetReader::Floats(std::string_view key) const {
  const AssetRange& row = Row(key, AssetRange::Kind::Numbers);
  const nlohmann::json* v = Find(key, row);
  if (!v) Fail(key, "is missing");
  if (!v->is_array()) Fail(key, "must be a list of numbers");
  // In a Numbers row min and max bound each number, so the length has its own pair, minCount and
  // maxCount.
  CheckCount(key, v->size(), row.minCount, row.maxCount);
  std::vector<float> out;
  out.reserve(v->size());
  for (size_t i = 0; i < v->size(); ++i)
    out.push_back(static_cast<float>(CheckedNumber(std::string(key) + "[" + std::to_string(i) + "]", (*v)[i], row, false)));
  return out;
}

// One row serves both levels: its counts apply to the outer list and its min and max to each
// innermost number. Messages carry both indexes, as in "points[3][1]".
std::vector<std::vector<float>> AssetReader::FloatLists(std::string_view key, size_t minInner, size_t maxInner) const {
  const AssetRange& row = Row(key, AssetRange::Kind::Numbers);
  const nlohmann::json* v = Find(key, row);
  if (!v) Fail(key, "is missing");
  if (!v->is_array()) Fail(key, "must be a list");
  CheckCount(key, v->size(), row.minCount, row.maxCount);
  std::vector<std::vector<float>> out;
  out.reserve(v->size());
  for (size_t i = 0; i < v->size(); ++i) {
    const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
    const nlohmann::json& inner = (*v)[i];
    if (!inner.is_array()) Fail(at, "must be a list of numbers");
    CheckCount(at, inner.size(), static_cast<double>(minInner), static_cast<double>(maxInner));
    std::vector<float>& numbers = out.emplace_back();
    for (size_t k = 0; k < inner.size(); ++k)
      numbers.push_back(static_cast<float>(CheckedNumber(at + "[" + std::to_string(k) + "]", inner[k], row, false)));
  }
  return out;
}

const nlohmann::json& AssetReader::Array(std::string_view key) const {
  const AssetRange& row = Row(key, AssetRange::Kind::List);
  const nlohmann::json* v = Find(key, row);
  if (!v) Fail(key, "is missing");
  if (!v->is_array()) Fail(key, "must be a list");
  // For a List row min and max are the number of entries, unlike in a Numbers row.
  CheckCount(key, v->size(), row.min, row.max);
  return *v;
}

// Looks up no row, since an object may be known only through the keys below it. An absent one is
// always an error, so test an optional object with Has first.
AssetReader AssetReader::Object(std::string_view key) const {
  auto it = m_json->find(key);
  if (it == m_json->end()) Fail(key, "is missing");
  if (!it->is_object()) Fail(key, "must be an object");
  return AssetReader(*it, m_where, m_ranges, Path(key), Pattern(key));
}

std::vector<AssetReader> AssetReader::Objects(std::string_view key) const {
  const nlohmann::json& list = Array(key);
  std::vector<AssetReader> out;
  out.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
    if (!list[i].is_object()) Fail(at, "must be an object");
    // The third entry of "bodies" has the path "bodies[2]" for messages and the pattern
    // "bodies[]", under which all entries share their rows.
    out.push_back(AssetReader(list[i], m_where, m_ranges, Path(at), Pattern(std::string(key) + "[]")));
  }
  return out;
}

std::vector<std::pair<std::string, AssetReader>> AssetReader::Members(std::string_view key) const {
  const AssetReader parent = Object(key);
  std::vector<std::pair<std::string, AssetReader>> out;
  for (const std::string& name : parent.Names()) {
    const nlohmann::json& v = (*parent.m_json)[name];
    if (!v.is_object()) parent.Fail(name, "must be an object");
    // The pattern holds a literal "*" in place of the name, so only rows written with "*" there
    // are found through these readers; a row spelling out one member's name is not.
    out.emplace_back(name, AssetReader(v, m_where, m_ranges, parent.Path(name), Pattern(std::string(key) + ".*")));
  }
  return out;
}

// nlohmann::json keeps object members sorted by key, so the names come in that order, not the
// file's. An empty name is kept, as CheckKeys does not treat it as a comment.
std::vector<std::string> AssetReader::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, value] : m_json->items())
    if (name.empty() || name[0] != '_') out.push_back(name);
  return out;
}

}  // namespace ovalon
