#pragma once
// The remote-configuration service as the game sees it: a fetch of a few named values whose completion says
// where the values came from (built-in defaults, the cached last answer, or the server just now), and typed
// reads with a default. `RemoteConfigService` is the implementation over HTTP; a test or another back end can
// provide its own `IRemoteConfig`.
#include <functional>
#include <memory>
#include <string>

#include "game/services/HttpClient.h"

namespace ovalon {

enum class ConfigOrigin { Default = 0, Cached = 1, Remote = 2 };
const char* ConfigOriginName(ConfigOrigin origin);

struct ConfigResponse {
  ConfigOrigin requestOrigin = ConfigOrigin::Default;
  // The outcome of the request itself (a cached or default answer follows a failed request).
  WebRequestResult status = WebRequestResult::ConnectionError;
  std::string error;
};

class IRemoteConfig {
 public:
  using FetchCompleted = std::function<void(const ConfigResponse&)>;
  virtual ~IRemoteConfig() = default;

  // Subscribers are called on the main thread when a fetch completes, in subscription order.
  virtual int SubscribeFetchCompleted(FetchCompleted handler) = 0;
  virtual void Unsubscribe(int id) = 0;
  virtual void SetCustomUserID(std::string userId) = 0;
  virtual void SetEnvironmentID(std::string environmentId) = 0;
  // Starts a fetch; its completion arrives at a later drain of the main-thread queue.
  virtual void FetchConfigs() = 0;
  // The values `key` may take: an answer's value outside [lo, hi] (or not a whole number) is dropped, with a
  // warning, before it is used or cached, so a read of it gives its default.
  virtual void SetIntRange(const std::string& key, int lo, int hi) = 0;
  // The fetched value under `key` when it is a whole number in the 32-bit range (and in the key's range),
  // else `defaultValue`.
  virtual int GetInt(const std::string& key, int defaultValue) const = 0;
  virtual bool HasKey(const std::string& key) const = 0;
};

// The process-wide remote-configuration service (a `RemoteConfigService` over the settings unless replaced).
class RemoteConfig {
 public:
  static IRemoteConfig& Get();
  static void Set(std::unique_ptr<IRemoteConfig> service);
  static void Reset();
};

}  // namespace ovalon
