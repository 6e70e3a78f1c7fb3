/*
 * Turns the settings document into typed structures and keeps one shared copy for the process.
 * FromJson starts from the built-in defaults, and each reader overwrites its field only when the
 * value has the right type and range, so one bad entry does not affect the others. Get loads the
 * asset on first use, while Set and Reset replace or drop the copy, all under one mutex.
 */
#include "game/services/ServiceSettings.h"

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/services/AssetJson.h"

namespace ovalon {

namespace {
// Guards the pointer below, not the use of the settings: a reference from Get is read after the
// lock is released, so Set and Reset must not run while another thread still uses one.
std::mutex g_mutex;
std::unique_ptr<ServiceSettings> g_settings;

// A missing key is silent and a wrong type is logged; both leave `out` alone. An empty string is
// accepted, which is how a file can switch a service off.
void ReadString(const nlohmann::json& obj, const char* key, std::string& out) {
  auto it = obj.find(key);
  if (it == obj.end()) return;
  if (it->is_string()) out = it->get<std::string>();
  else Log::Warning(std::string("Setting \"") + key + "\" is not text; the default is kept");
}

void ReadMillis(const nlohmann::json& obj, const char* key, std::chrono::milliseconds& out) {
  auto it = obj.find(key);
  if (it == obj.end()) return;
  // The type test comes first because get would throw on text. The accepted range is 1 to 600000
  // ms, ten minutes; an unsigned number too large for int64_t turns negative and is refused as
  // well.
  if (it->is_number_integer() && it->get<int64_t>() > 0 && it->get<int64_t>() <= 600000)
    out = std::chrono::milliseconds(it->get<int64_t>());
  else Log::Warning(std::string("Setting \"") + key + "\" is not a time-out in milliseconds; the default is kept");
}

void ReadSize(const nlohmann::json& obj, const char* key, size_t& out) {
  auto it = obj.find(key);
  if (it == obj.end()) return;
  // The upper limit is 64 << 20 = 67108864 bytes, and zero is refused.
  if (it->is_number_integer() && it->get<int64_t>() > 0 && it->get<int64_t>() <= (64 << 20))
    out = static_cast<size_t>(it->get<int64_t>());
  else Log::Warning(std::string("Setting \"") + key + "\" is not a size in bytes; the default is kept");
}

void ReadIds(const nlohmann::json& obj, const char* key, std::vector<std::pair<std::string, std::string>>& out) {
  auto it = obj.find(key);
  if (it == obj.end()) return;
  if (!it->is_object()) {
    Log::Warning(std::string("Setting \"") + key + "\" is not a table of identifiers; ignored");
    return;
  }
  // A table replaces the whole list, so an empty one clears it. Entries whose identifier is not
  // text are left out silently, and Lookup then falls back to their name.
  out.clear();
  for (auto& [name, id] : it->items())
    if (id.is_string()) out.emplace_back(name, id.get<std::string>());
}

// The returned pointer points into `doc` and is valid only as long as `doc` is. Null means there
// is nothing to read and the section keeps its defaults.
const nlohmann::json* Section(const nlohmann::json& doc, const char* key) {
  auto it = doc.find(key);
  if (it == doc.end()) return nullptr;
  if (!it->is_object()) {
    Log::Warning(std::string("Settings section \"") + key + "\" is not an object; defaults are used");
    return nullptr;
  }
  return &*it;
}

// A linear search that returns the first match.
std::string Lookup(const std::vector<std::pair<std::string, std::string>>& ids, const std::string& name) {
  for (const auto& [n, id] : ids)
    if (n == name) return id;
  return name;
}
}  // namespace

std::string GamesServiceSettings::LeaderboardId(const std::string& name) const { return Lookup(leaderboards, name); }
std::string GamesServiceSettings::AchievementId(const std::string& name) const {
  return Lookup(achievements, name);
}

// Static and free of shared state, so it can be used on any document without changing the settings
// in use.
ServiceSettings ServiceSettings::FromJson(const nlohmann::json& doc) {
  ServiceSettings s;
  if (!doc.is_object()) {
    Log::Warning("Settings are not a JSON object; defaults are used");
    return s;
  }
  if (auto* rc = Section(doc, "remoteConfig")) {
    ReadString(*rc, "url", s.remoteConfig.url);
    ReadString(*rc, "environmentId", s.remoteConfig.environmentId);
    ReadMillis(*rc, "connectTimeoutMs", s.remoteConfig.connectTimeout);
    ReadMillis(*rc, "readTimeoutMs", s.remoteConfig.readTimeout);
    ReadSize(*rc, "maxBodyBytes", s.remoteConfig.maxBodyBytes);
    ReadString(*rc, "cacheFile", s.remoteConfig.cacheFile);
  }
  if (auto* nt = Section(doc, "networkTime")) {
    ReadString(*nt, "url", s.networkTime.url);
    ReadMillis(*nt, "connectTimeoutMs", s.networkTime.connectTimeout);
    ReadMillis(*nt, "readTimeoutMs", s.networkTime.readTimeout);
  }
  if (auto* gs = Section(doc, "gamesService")) {
    ReadString(*gs, "database", s.gamesService.database);
    ReadString(*gs, "playerName", s.gamesService.playerName);
    ReadIds(*gs, "leaderboards", s.gamesService.leaderboards);
    ReadIds(*gs, "achievements", s.gamesService.achievements);
  }
  return s;
}

const ServiceSettings& ServiceSettings::Get() {
  // Held while the asset loads, so two first callers cannot both read it. The mutex is not
  // recursive: nothing called during loading may call Get, Set or Reset.
  std::lock_guard lock(g_mutex);
  if (!g_settings) {
    auto doc = LoadJsonAsset("settings");
    // Defaults are stored even when the asset cannot be read, so the load is not tried again until
    // Reset.
    g_settings = std::make_unique<ServiceSettings>(doc ? FromJson(*doc) : ServiceSettings{});
  }
  return *g_settings;
}

void ServiceSettings::Set(ServiceSettings settings) {
  std::lock_guard lock(g_mutex);
  g_settings = std::make_unique<ServiceSettings>(std::move(settings));
}

void ServiceSettings::Reset() {
  std::lock_guard lock(g_mutex);
  g_settings.reset();
}

}  // namespace ovalon
