/*
 * Holds the preferences as a map of typed values, filled from a JSON file on first access and
 * written back in full after each change. Getters lock, load if needed and return the fallback
 * when a key is absent or holds a type they cannot use; setters lock, load, change the map and
 * call Save. Reload only empties the map and clears the loaded flag, which leaves the reading to
 * the next access.
 */
#include "engine/core/Prefs.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace ovalon {

namespace {
using Value = std::variant<int, float, std::string>;
// Recursive because the setters call Save, which locks again, while they still hold it.
std::recursive_mutex g_mutex;
bool g_loaded = false;
std::map<std::string, Value> g_values;

void EnsureLoaded() {
  if (g_loaded) return;
  // Set before reading, so a missing or damaged file is not opened and reported again on every
  // access.
  g_loaded = true;
  g_values.clear();
  std::string path = Prefs::filePath();
  std::ifstream in(path, std::ios::binary);
  if (!in) return;  // first start: nothing stored yet
  std::stringstream ss;
  ss << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    Log::Warning("Preferences file " + path + " is damaged; starting with empty preferences");
    return;
  }
  for (auto& [key, v] : doc.items()) {
    // The unsigned test catches values that wrap in int64_t: 18446744073709551615 would read as -1
    // and pass the range check. Integers outside the int range are kept as floats by the next
    // branch.
    if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX &&
        !(v.is_number_unsigned() && v.get<uint64_t>() > INT32_MAX))
      g_values[key] = static_cast<int>(v.get<int64_t>());
    else if (v.is_number()) g_values[key] = v.get<float>();
    else if (v.is_number_float()) g_values[key] = v.get<float>();
    else if (v.is_string()) g_values[key] = v.get<std::string>();
    else Log::Warning("Preferences file " + path + ": entry \"" + key + "\" has an unsupported type; ignored");
  }
}
}  // namespace

std::string Prefs::filePath() { return Application::persistentDataPath() + "/prefs.json"; }

bool Prefs::HasKey(const std::string& key) {
  std::lock_guard lock(g_mutex);
  EnsureLoaded();
  return g_values.count(key) != 0;
}

std::string Prefs::GetString(const std::string& key, const std::string& fallback) {
  std::lock_guard lock(g_mutex);
  EnsureLoaded();
  auto it = g_values.find(key);
  if (it == g_values.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

int Prefs::GetInt(const std::string& key, int fallback) {
  std::lock_guard lock(g_mutex);
  EnsureLoaded();
  auto it = g_values.find(key);
  if (it == g_values.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}

float Prefs::GetFloat(const std::string& key, float fallback) {
  std::lock_guard lock(g_mutex);
  EnsureLoaded();
  auto it = g_values.find(key);
  if (it == g_values.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  // A whole number such as 2 in the file loads as an int, so it is accepted here; GetInt does not
  // convert floats.
  if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
  return fallback;
}

void Prefs::SetString(const std::string& key, const std::string& value) {
  std::lock_guard lock(g_mutex);
  EnsureLoaded();
  g_values[key] = value;
  Save();
}

void Prefs::SetInt(const std::string& key, int value) {
  std::lock_guard lock(g_mutex);
  EnsureLoaded();
  g_values[key] = value;
  Save();
}

void Prefs::SetFloat(const std::string& key, float value) {
  std::lock_guard lock(g_mutex);
  EnsureLoaded();
  g_values[key] = value;
  Save();
}

void Prefs::DeleteKey(const std::string& key) {
  std::lock_guard lock(g_mutex);
  EnsureLoaded();
  g_values.erase(key);
  Save();
}

void Prefs::DeleteAll() {
  std::lock_guard lock(g_mutex);
  // Marked as loaded without reading, since the old values are discarded anyway.
  g_loaded = true;
  g_values.clear();
  Save();
}

void Prefs::Save() {
  std::lock_guard lock(g_mutex);
  nlohmann::json doc = nlohmann::json::object();
  for (auto& entry : g_values) {
    const std::string& key = entry.first;
    std::visit([&](auto& x) { doc[key] = x; }, entry.second);
  }
  std::string path = filePath();
  // A side file is written first and then renamed over the real one, so a failed write detected
  // below leaves the old preferences in place.
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    // Invalid UTF-8 in a string becomes the replacement character; the default handler would
    // throw.
    out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!out) {
      Log::Warning("Could not write preferences to " + tmp);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) Log::Warning("Could not replace preferences file " + path + ": " + ec.message());
}

void Prefs::Reload() {
  std::lock_guard lock(g_mutex);
  g_loaded = false;
  g_values.clear();
}

}  // namespace ovalon
