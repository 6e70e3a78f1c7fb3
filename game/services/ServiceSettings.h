#pragma once
// Addresses, time-outs and identifiers of the game's services, read once from the "settings" data asset.
// Anything missing or of the wrong type keeps its default, so a damaged settings file never stops the game.
// An empty address switches that service off: its requests fail at once without touching the network.
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ovalon {

struct RemoteConfigSettings {
  std::string url;  // GET returns one JSON object of configuration values
  std::string environmentId = "production";
  std::chrono::milliseconds connectTimeout{3000};
  std::chrono::milliseconds readTimeout{5000};
  size_t maxBodyBytes = 64 * 1024;
  // The last good answer, kept in the persistent data folder.
  std::string cacheFile = "remote-config.json";
};

struct NetworkTimeSettings {
  std::string url;  // any web server whose answers carry a standard "date" header
  std::chrono::milliseconds connectTimeout{3000};
  std::chrono::milliseconds readTimeout{5000};
};

struct GamesServiceSettings {
  // SQLite database of the embedded service, in the persistent data folder.
  std::string database = "games-service.sqlite";
  std::string playerName = "Player";
  // Service identifiers by game name: leaderboards by mode ("Ovalon", "Dustara", "Mirrex") and achievements
  // by achievement name (sorted by name; the game keeps its own order of them).
  std::vector<std::pair<std::string, std::string>> leaderboards;
  std::vector<std::pair<std::string, std::string>> achievements;

  // The identifier for a name; the name itself when the settings have none.
  std::string LeaderboardId(const std::string& name) const;
  std::string AchievementId(const std::string& name) const;
};

struct ServiceSettings {
  RemoteConfigSettings remoteConfig;
  NetworkTimeSettings networkTime;
  GamesServiceSettings gamesService;

  // The settings in use: read from the "settings" asset on first use. The reference stays valid until the
  // next Set or Reset.
  static const ServiceSettings& Get();
  // Replaces the settings in use (tests, a launcher override).
  static void Set(ServiceSettings settings);
  // Forgets the settings in use so that the next Get reads the asset again.
  static void Reset();
  static ServiceSettings FromJson(const nlohmann::json& doc);
};

}  // namespace ovalon
