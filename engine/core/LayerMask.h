#pragma once
// The 32 layers: a name table the game fills, and masks of layers.
#include <string>
#include <string_view>

namespace ovalon {

struct LayerMask {
  int value = 0;
  constexpr LayerMask() = default;
  constexpr LayerMask(int v) : value(v) {}
  constexpr operator int() const { return value; }

  // The layer index of a name, or -1.
  static int NameToLayer(std::string_view name);
  // The name of a layer, or "" if it has none.
  static const std::string& LayerToName(int layer);
  static void SetLayerName(int layer, std::string name);
  // Mask of the named layers; unknown names add nothing.
  template <class... Names>
  static int GetMask(const Names&... names) {
    return (0 | ... | MaskOf(std::string_view(names)));
  }
  static constexpr bool Contains(int mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1); }
  static constexpr int everything() { return ~0; }

 private:
  static int MaskOf(std::string_view name) {
    int layer = NameToLayer(name);
    return layer < 0 ? 0 : static_cast<int>(1u << layer);
  }
};

}  // namespace ovalon
