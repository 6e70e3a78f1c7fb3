/*
 * Keeps one process-wide table of 32 layer names, prefilled with a few built-in ones, and converts
 * between index and name.
 */
#include "engine/core/LayerMask.h"

#include <array>

namespace ovalon {

namespace {
std::array<std::string, 32>& Names() {
  static auto* names = new std::array<std::string, 32>([] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }());
  return *names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them,
  // index 3 in the initial table.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < 32; ++i)
    if (names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
  static const std::string none;
  if (layer < 0 || layer >= 32) return none;
  return Names()[static_cast<size_t>(layer)];
}

void LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= 32) return;
  Names()[static_cast<size_t>(layer)] = std::move(name);
}

}  // namespace ovalon
