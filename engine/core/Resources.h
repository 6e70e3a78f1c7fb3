#pragma once
// Data assets (JSON) loaded by name from the assets folder: the OVALON_ASSETS environment variable if set,
// else the first of these that holds the assets: <exe-dir>/../share/ovalon/assets (an installed game), the
// assets folder of a folder above the executable's (the build tree: <checkout>/assets), ./assets; or a root
// set with SetRoot. Each file is parsed once and cached.
// A missing or malformed asset throws AssetError with a message naming the file; AssetReader reads required
// fields with type checks and names the field too:  assets/tuning.json: field "minSpeed" must be a number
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
};

class AssetReader {
 public:
  // `where` names the file in messages ("assets/tuning.json"); `prefix` is the path of this object in it.
  AssetReader(const nlohmann::json& json, std::string where, std::string prefix = "");
  // Reads an asset through Resources::Load; the root must be an object.
  static AssetReader Open(std::string_view assetName);

  bool Has(std::string_view field) const;
  float Float(std::string_view field) const;
  double Double(std::string_view field) const;
  int Int(std::string_view field) const;
  bool Bool(std::string_view field) const;
  std::string String(std::string_view field) const;
  // With a fallback when the field is absent (a present field of the wrong type still throws).
  float Float(std::string_view field, float fallback) const;
  int Int(std::string_view field, int fallback) const;
  bool Bool(std::string_view field, bool fallback) const;
  std::string String(std::string_view field, const std::string& fallback) const;
  const nlohmann::json& Array(std::string_view field) const;
  AssetReader Object(std::string_view field) const;
  // Elements of an array field that are objects, as readers ("field \"cars[2].name\"").
  std::vector<AssetReader> Objects(std::string_view field) const;
  const nlohmann::json& json() const { return *m_json; }
  const std::string& where() const { return m_where; }
  // Throws AssetError naming the file and the field.
  [[noreturn]] void Fail(std::string_view field, std::string_view problem) const;

 private:
  const nlohmann::json& Required(std::string_view field) const;
  std::string FieldPath(std::string_view field) const;
  const nlohmann::json* m_json;
  std::string m_where;
  std::string m_prefix;
};

}  // namespace ovalon
