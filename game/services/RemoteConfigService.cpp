/*
 * A fetch ends in Complete, whether the HTTP client answered or the address is empty. A good
 * answer is parsed, stripped of out-of-range values, made current in m_values, written to the
 * cache file and announced; anything else is reported with the failure's status after a try at the
 * cache. GetInt reads m_values and applies the ranges again, so ranges can be registered before or
 * after a fetch. The process-wide instance is built on first use from the service settings.
 */
#include "game/services/RemoteConfigService.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/FileOutput.h"
#include "engine/core/Log.h"
#include "game/services/MainThreadQueue.h"

namespace ovalon {

namespace fs = std::filesystem;

const char* ConfigOriginName(ConfigOrigin origin) {
  switch (origin) {
    case ConfigOrigin::Default: return "Default";
    case ConfigOrigin::Cached: return "Cached";
    case ConfigOrigin::Remote: return "Remote";
  }
  return "Unknown";
}

namespace {
// No lock guards this pointer, so Get, Set and Reset belong on one thread.
std::unique_ptr<IRemoteConfig> g_service;
}

// The service takes its own copy of the settings when it is first built, so a later
// ServiceSettings::Set reaches it only after RemoteConfig::Reset. Set and Reset destroy the old
// service, which ends any reference returned here.
IRemoteConfig& RemoteConfig::Get() {
  if (!g_service) g_service = std::make_unique<RemoteConfigService>(ServiceSettings::Get().remoteConfig);
  return *g_service;
}
void RemoteConfig::Set(std::unique_ptr<IRemoteConfig> service) { g_service = std::move(service); }
void RemoteConfig::Reset() { g_service.reset(); }

// The environment identifier is read from m_settings because the parameter has already been moved
// from; this relies on m_settings being declared before m_environmentId.
RemoteConfigService::RemoteConfigService(RemoteConfigSettings settings)
    : m_settings(std::move(settings)), m_environmentId(m_settings.environmentId) {}

// Identifiers start at 1 and are not reused after Unsubscribe. An empty handler is accepted here
// and skipped at delivery.
int RemoteConfigService::SubscribeFetchCompleted(FetchCompleted handler) {
  int id = m_nextId++;
  m_handlers.emplace_back(id, std::move(handler));
  return id;
}

// An unknown id removes nothing. A handler removed while Deliver is running is still called in
// that round, because Deliver walks a copy.
void RemoteConfigService::Unsubscribe(int id) {
  std::erase_if(m_handlers, [id](const auto& h) { return h.first == id; });
}

std::string RemoteConfigService::RequestUrl() const {
  std::string url = m_settings.url;
  // An address that already has a query, such as one ending in "?v=2", is extended with '&';
  // otherwise '?' starts the query.
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += "environmentId=" + UrlEncode(m_environmentId) + "&userId=" + UrlEncode(m_userId);
  return url;
}

std::string RemoteConfigService::cachePath() const {
  return Application::persistentDataPath() + "/" + m_settings.cacheFile;
}

std::optional<nlohmann::json> RemoteConfigService::ParseAnswer(const std::string& body) {
  // The parser keeps its own stack (no recursion), and the body size is capped by the request.
  nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
  // With exceptions off, malformed text comes back as a discarded value. Arrays and bare numbers
  // are refused too, since the lookups by key need m_values to be an object.
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  return doc;
}

namespace {

// A whole number within [lo, hi], or nothing.
std::optional<int> WholeNumberIn(const nlohmann::json& value, int64_t lo, int64_t hi) {
  // 5 counts as an integer here, but 5.0 and "5" do not.
  if (!value.is_number_integer()) return std::nullopt;
  // Unsigned and signed 64-bit readings both have to fit.
  if (value.is_number_unsigned()) {
    auto v = value.get<uint64_t>();
    if (v > static_cast<uint64_t>(hi) || static_cast<int64_t>(v) < lo) return std::nullopt;
    return static_cast<int>(v);
  }
  // The parser stores negative numbers as signed, so a value such as -3 takes this path.
  auto v = value.get<int64_t>();
  if (v < lo || v > hi) return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace

// The range is checked on every read because it may have been set after the values arrived.
// Without one the limits are those of int, so 3000000000 gives the default.
int RemoteConfigService::GetInt(const std::string& key, int defaultValue) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return defaultValue;
  int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (auto range = m_ranges.find(key); range != m_ranges.end()) {
    lo = range->second.first;
    hi = range->second.second;
  }
  return WholeNumberIn(*it, lo, hi).value_or(defaultValue);
}

// Walks the ranges rather than the values, so a key without a range passes untouched. A dropped
// key also makes HasKey false.
void RemoteConfigService::DropOutOfRange(nlohmann::json& values) const {
  for (const auto& [key, range] : m_ranges) {
    auto it = values.find(key);
    if (it == values.end() || WholeNumberIn(*it, range.first, range.second)) continue;
    Log::Warning("Remote configuration: \"" + key + "\" is " + it->dump() + ", not a whole number from " +
                 std::to_string(range.first) + " to " + std::to_string(range.second) + "; ignored");
    values.erase(it);
  }
}

void RemoteConfigService::FetchConfigs() {
  // The callback holds only a weak reference, so a pending request does not keep the service
  // alive, and `this` is not touched once the service is gone.
  std::weak_ptr<char> alive = m_lifetime;
  auto complete = [this, alive](const HttpResponse& response) {
    if (alive.expired()) return;
    Complete(response);
  };
  if (m_settings.url.empty()) {
    // Switched off in the settings: the answer is what the cache holds, delivered like any other.
    HttpResponse response;
    response.error = "No remote-configuration address is set";
    // Posted instead of called directly, so handlers do not run inside FetchConfigs and a caller
    // may still subscribe after starting the fetch.
    MainThreadQueue::Post([complete, response] { complete(response); });
    return;
  }
  HttpRequestOptions options;
  options.connectTimeout = m_settings.connectTimeout;
  options.readTimeout = m_settings.readTimeout;
  // With the default 3000 ms and 5000 ms this gives 3000 + 2 * 5000 = 13000 ms for the whole
  // request.
  options.totalTimeout = m_settings.connectTimeout + 2 * m_settings.readTimeout;
  options.maxBodyBytes = m_settings.maxBodyBytes;
  options.headers.emplace_back("Accept", "application/json");
  // The address is built now, so a user or environment identifier set later counts from the next
  // fetch.
  HttpClient::GetAsync(RequestUrl(), options, complete);
}

void RemoteConfigService::Complete(const HttpResponse& http) {
  ConfigResponse response;
  response.status = http.result;
  response.error = http.error;
  if (http.ok()) {
    if (auto doc = ParseAnswer(http.body)) {
      // Filtering comes before the move and the dump, so a rejected value reaches neither the
      // readers nor the cache file. The answer replaces the old values whole: a key it lacks is
      // gone, not kept from before.
      DropOutOfRange(*doc);
      m_values = std::move(*doc);
      StoreCache(m_values.dump());
      response.requestOrigin = ConfigOrigin::Remote;
      Deliver(response);
      return;
    }
    // The transfer succeeded but its content is unusable, so the status is changed and the code
    // goes on to the cache like any failed request.
    response.status = WebRequestResult::DataProcessingError;
    response.error = "The configuration answer is not a JSON object";
  }
  // No address is the settings' choice, not a fault: the game runs on its built-in values without a word.
  if (m_settings.url.empty()) Log::Info("Remote configuration is off: " + response.error);
  else Log::Warning("Remote configuration fetch failed: " + response.error);
  response.requestOrigin = LoadCache() ? ConfigOrigin::Cached : ConfigOrigin::Default;
  Deliver(response);
}

void RemoteConfigService::Deliver(const ConfigResponse& response) {
  auto handlers = m_handlers;  // a handler may subscribe or unsubscribe
  for (auto& [id, handler] : handlers)
    if (handler) handler(response);
}

bool RemoteConfigService::LoadCache() {
  std::error_code ec;
  // A missing cache file is normal before the first good answer, so it returns without a warning.
  // Checking the size first avoids reading an oversized file into memory.
  auto size = fs::file_size(cachePath(), ec);
  if (ec) return false;
  if (size > m_settings.maxBodyBytes) {
    Log::Warning("The cached remote configuration is too large; ignored");
    return false;
  }
  std::ifstream in(cachePath(), std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  auto doc = ParseAnswer(text.str());
  if (!doc) {
    Log::Warning("The cached remote configuration is damaged; ignored");
    return false;
  }
  // The ranges may have changed since the file was written, so cached values are filtered again.
  DropOutOfRange(*doc);
  m_values = std::move(*doc);
  return true;
}

void RemoteConfigService::StoreCache(const std::string& body) const {
  // Written whole beside the old copy and renamed over it, so a crash or a full disk never leaves half a cache.
  std::string error;
  // A failed write is only logged; the values just fetched stay in use for this run.
  if (!FileOutput::WriteWhole(cachePath(), body, &error))
    Log::Warning("Could not store the remote configuration cache: " + error);
}

}  // namespace ovalon
