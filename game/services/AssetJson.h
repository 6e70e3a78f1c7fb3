#pragma once
// Reads a JSON data asset by name ("settings" reads settings.json) from the assets folder: $OVALON_ASSETS
// when set, else "assets" in the working directory. A missing or damaged asset is logged and gives nullopt.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ovalon {

std::optional<nlohmann::json> LoadJsonAsset(std::string_view name);
std::string AssetPath(std::string_view name);

}  // namespace ovalon
