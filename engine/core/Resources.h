#pragma once
// Data assets (JSON) loaded by name from the assets folder: the OVALON_ASSETS environment variable if set,
// else the first of these that holds the assets: <exe-dir>/../share/ovalon/assets (an installed game), the
// assets folder of a folder above the executable's (the build tree: <checkout>/assets), ./assets; or a root
// set with SetRoot. Each file is parsed once and cached.
// A missing, oversized or malformed asset throws AssetError, one line naming the file; AssetReader
// (AssetReader.h) reads its values against the loader's table of ranges and names the key too.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ovalon {

class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Resources {
 public:
  // The largest data asset (JSON) read, and the deepest nesting of its objects and lists.
  static constexpr size_t kMaxAssetBytes = 4u << 20;
  static constexpr int kMaxDepth = 32;
  // The largest file LoadBytes reads (fonts, images).
  static constexpr size_t kMaxFileBytes = 64u << 20;
  static void SetRoot(std::string root);
  static const std::string& root();
  // "tuning" or "challenges/daily" -> <root>/tuning.json; a name with an extension is used as it is.
  static const nlohmann::json& Load(std::string_view name);
  static bool Exists(std::string_view name);
  static std::string PathOf(std::string_view name);
  // The name as messages show it: "assets/tuning.json".
  static std::string DisplayName(std::string_view name);
  // Raw bytes of a file below the root (fonts, images); throws AssetError when missing.
  static std::vector<unsigned char> LoadBytes(std::string_view fileName);
  static void ClearCache();
  // For messages about a missing file: where the assets folder was looked for ("" when it was set).
  static std::string WhereLooked();
  // How deeply a JSON text nests its objects and lists (strings skipped), to refuse a deep one before it is
  // parsed.
  static int NestingDepth(std::string_view text);
};


}  // namespace ovalon
