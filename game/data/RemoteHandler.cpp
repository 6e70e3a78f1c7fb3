/*
 * Takes three economy numbers from the remote-configuration service into static fields. Start
 * registers ApplyRemoteSettings and then fetches; when the result arrives, its origin decides
 * whether ReadConfigs copies the values. A value that is refused leaves its field unchanged.
 */
#include "game/data/RemoteHandler.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "game/services/ServiceSettings.h"

namespace ovalon {

namespace {
// ReadConfigs picks these by index, so their order must match its three read calls.
constexpr const char* kKeys[] = {"CratePrice", "RestartPrice", "MaxDailyReward"};
}

void RemoteHandler::Start() {
  if (initialized) return;
  // Set before subscribing, so that a repeated call cannot register the handler twice.
  initialized = true;
  IRemoteConfig& config = RemoteConfig::Get();
  config.SubscribeFetchCompleted(&RemoteHandler::ApplyRemoteSettings);
  config.SetCustomUserID(Application::deviceUniqueIdentifier());
  config.SetEnvironmentID(ServiceSettings::Get().remoteConfig.environmentId);
  for (const char* key : kKeys) config.SetIntRange(key, MIN_REMOTE_VALUE, MAX_REMOTE_VALUE);
  // Comes last, so the handler, ids and ranges are in place before a result can arrive.
  FetchSettings();
}

void RemoteHandler::FetchSettings() { RemoteConfig::Get().FetchConfigs(); }

void RemoteHandler::ApplyRemoteSettings(const ConfigResponse& response) {
  switch (response.requestOrigin) {
    case ConfigOrigin::Default:
      Log::Info("Default");
      break;
    case ConfigOrigin::Cached:
      Log::Info("Cached");
      ReadConfigs();
      break;
    case ConfigOrigin::Remote:
      Log::Info("Remote");
      ReadConfigs();
      break;
  }
}

void RemoteHandler::ReadConfigs() {
  const IRemoteConfig& config = RemoteConfig::Get();
  // Checked here as well, whichever service answered.
  auto read = [&](const char* key, int& value) {
    // The field's current value goes in as the fallback for an absent key.
    const int v = config.GetInt(key, value);
    // Both bounds are accepted: 0 is stored, -1 is not.
    if (v >= MIN_REMOTE_VALUE && v <= MAX_REMOTE_VALUE) value = v;
  };
  read(kKeys[0], CratePrice);
  read(kKeys[1], RestartPrice);
  read(kKeys[2], MaxDailyReward);
}

void RemoteHandler::ResetForTesting() {
  CratePrice = DEFAULT_CRATE_PRICE;
  RestartPrice = DEFAULT_RESTART_PRICE;
  MaxDailyReward = DEFAULT_MAX_DAILY_REWARD;
  initialized = false;
}

}  // namespace ovalon
