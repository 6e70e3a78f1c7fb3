/*
 * Tests for the asset before loading it, so absence and a failed load each log their own warning.
 */
#include "game/services/AssetJson.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace ovalon {

std::string AssetPath(std::string_view name) { return Resources::DisplayName(name); }

std::optional<nlohmann::json> LoadJsonAsset(std::string_view name) {
  if (!Resources::Exists(name)) {
    Log::Warning("Data asset not found: " + Resources::PathOf(name));
    return std::nullopt;
  }
  try {
    return Resources::Load(name);
  } catch (const AssetError& e) {
    // Only AssetError ends here; other exceptions still reach the caller.
    Log::Warning(e.what());
    return std::nullopt;
  }
}

}  // namespace ovalon
