#include "game/services/AssetJson.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace ovalon {

std::string AssetPath(std::string_view name) {
  std::string folder = "assets";
  if (const char* env = std::getenv("OVALON_ASSETS"); env && *env) folder = env;
  return folder + "/" + std::string(name) + ".json";
}

std::optional<nlohmann::json> LoadJsonAsset(std::string_view name) {
  std::string path = AssetPath(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Warning("Data asset not found: " + path);
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded()) {
    Log::Warning("Data asset is not valid JSON: " + path);
    return std::nullopt;
  }
  return doc;
}

}  // namespace ovalon
