#include "game/data/RemoteHandler.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "game/services/ServiceSettings.h"

namespace ovalon {

void RemoteHandler::Start() {
  if (initialized) return;
  initialized = true;
  IRemoteConfig& config = RemoteConfig::Get();
  config.SubscribeFetchCompleted(&RemoteHandler::ApplyRemoteSettings);
  config.SetCustomUserID(Application::deviceUniqueIdentifier());
  config.SetEnvironmentID(ServiceSettings::Get().remoteConfig.environmentId);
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
  CratePrice = config.GetInt("CratePrice", CratePrice);
  RestartPrice = config.GetInt("RestartPrice", RestartPrice);
  MaxDailyReward = config.GetInt("MaxDailyReward", MaxDailyReward);
}

void RemoteHandler::ResetForTesting() {
  CratePrice = DEFAULT_CRATE_PRICE;
  RestartPrice = DEFAULT_RESTART_PRICE;
  MaxDailyReward = DEFAULT_MAX_DAILY_REWARD;
  initialized = false;
}

}  // namespace ovalon
