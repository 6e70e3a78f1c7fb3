#pragma once
// Remote configuration over HTTP: a GET of one JSON object (the values by name) from the address in the
// settings, with the environment and user identifiers as query parameters. The last good answer is kept in
// the data folder; when a fetch fails the cached answer is used (origin Cached), and without one the values
// stay empty so every read gives its default (origin Default).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/services/RemoteConfig.h"
#include "game/services/ServiceSettings.h"

namespace ovalon {

class RemoteConfigService final : public IRemoteConfig {
 public:
  explicit RemoteConfigService(RemoteConfigSettings settings);

  int SubscribeFetchCompleted(FetchCompleted handler) override;
  void Unsubscribe(int id) override;
  void SetCustomUserID(std::string userId) override { m_userId = std::move(userId); }
  void SetEnvironmentID(std::string environmentId) override { m_environmentId = std::move(environmentId); }
  void FetchConfigs() override;
  void SetIntRange(const std::string& key, int lo, int hi) override { m_ranges[key] = {lo, hi}; }
  int GetInt(const std::string& key, int defaultValue) const override;
  bool HasKey(const std::string& key) const override { return m_values.contains(key); }

  // The address a fetch asks, with its query.
  std::string RequestUrl() const;
  std::string cachePath() const;
  // Parses an answer: one JSON object; nullopt for anything else.
  static std::optional<nlohmann::json> ParseAnswer(const std::string& body);

 private:
  void Complete(const HttpResponse& response);
  void Deliver(const ConfigResponse& response);
  // Drops the values outside their ranges (each with a warning).
  void DropOutOfRange(nlohmann::json& values) const;
  bool LoadCache();
  void StoreCache(const std::string& body) const;

  RemoteConfigSettings m_settings;
  std::string m_userId;
  std::string m_environmentId;
  nlohmann::json m_values = nlohmann::json::object();
  std::map<std::string, std::pair<int, int>> m_ranges;
  std::vector<std::pair<int, FetchCompleted>> m_handlers;
  int m_nextId = 1;
  // A completion that arrives after the service is gone finds this expired and does nothing.
  std::shared_ptr<char> m_lifetime = std::make_shared<char>();
};

}  // namespace ovalon
