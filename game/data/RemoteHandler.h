#pragma once
// Economy values that can be tuned from the remote-configuration service without a new build. Until (and
// unless) a fetch brings values, the built-in defaults apply. The fetch starts once per process; its result
// arrives on the main thread.
#include "game/services/RemoteConfig.h"

namespace ovalon {

class RemoteHandler {
 public:
  static constexpr int DEFAULT_CRATE_PRICE = 60000;
  static constexpr int DEFAULT_RESTART_PRICE = 10000;
  static constexpr int DEFAULT_MAX_DAILY_REWARD = 60000;

  // What a remote value may be: a whole number from 0 to a billion. Anything else (a negative price would
  // credit cash) is ignored, and the value keeps what it had.
  static constexpr int MIN_REMOTE_VALUE = 0;
  static constexpr int MAX_REMOTE_VALUE = 1000000000;

  // The cash price of a crate, of resuming a finished run, and the largest daily coin reward.
  static inline int CratePrice = DEFAULT_CRATE_PRICE;
  static inline int RestartPrice = DEFAULT_RESTART_PRICE;
  static inline int MaxDailyReward = DEFAULT_MAX_DAILY_REWARD;
  // The fetch has been started in this process.
  static inline bool initialized = false;

  // Start-up: once per process, subscribes to the fetch result, sets the user id (the device identifier),
  // the environment id (a setting) and the three values' ranges, and fetches. Later calls do nothing.
  static void Start();
  static void FetchSettings();
  // The fetch result: "Default" keeps the built-in values, "Cached" and "Remote" read the fetched ones.
  static void ApplyRemoteSettings(const ConfigResponse& response);
  // Copies "CratePrice", "RestartPrice" and "MaxDailyReward" from the fetched configuration; a key the
  // configuration lacks, or holds outside its range, keeps its current value.
  static void ReadConfigs();

  // Back to a fresh process: defaults, not started (tests; they also replace the service, which drops its
  // subscriptions).
  static void ResetForTesting();
};

}  // namespace ovalon
