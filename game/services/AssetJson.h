#pragma once
// A JSON data asset by name ("settings" is assets/settings.json), through the engine's resources. A missing
// or damaged asset is logged and gives nullopt, so the caller falls back to its defaults.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ovalon {

std::optional<nlohmann::json> LoadJsonAsset(std::string_view name);
// The asset's name as messages show it ("assets/settings.json").
std::string AssetPath(std::string_view name);

}  // namespace ovalon
