#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace ovalon {

namespace fs = std::filesystem;

namespace {
struct State {
  std::string root;
  bool rootSet = false;
  // Where the root was looked for (empty when it was set).
  std::vector<std::string> searched;
  std::map<std::string, nlohmann::json, std::less<>> cache;
};

State& S() {
  static State state;
  return state;
}

std::string ExecutableDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// A folder that holds the game's assets (its tuning is the one file every program reads).
bool IsAssetsFolder(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "tuning.json", ec);
}

std::string Canonical(const fs::path& dir) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(dir, ec);
  return ec ? dir.string() : c.string();
}

std::string FindRoot(std::vector<std::string>& searched) {
  searched.clear();
  if (const char* env = std::getenv("OVALON_ASSETS"); env && *env) {
    return env;
  }
  std::vector<fs::path> candidates;
  if (std::string exeDir = ExecutableDir(); !exeDir.empty()) {
    // Installed: <prefix>/bin/ovalon and <prefix>/share/ovalon/assets.
    candidates.push_back(fs::path(exeDir) / ".." / "share" / "ovalon" / "assets");
    // The build tree: <checkout>/build/<type>/app/ovalon and <checkout>/assets, or a folder nearer.
    fs::path dir = exeDir;
    for (int up = 0; up < 4 && dir.has_parent_path() && dir != dir.root_path(); ++up) {
      dir = dir.parent_path();
      candidates.push_back(dir / "assets");
    }
  }
  candidates.push_back("assets");
  for (const fs::path& c : candidates) {
    searched.push_back(Canonical(c));
    if (IsAssetsFolder(c)) return c == "assets" ? std::string("assets") : Canonical(c);
  }
  return "assets";
}

bool HasExtension(std::string_view name) {
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

std::string FileName(std::string_view name) {
  std::string file(name);
  if (!HasExtension(name)) file += ".json";
  return file;
}
}  // namespace

std::string Resources::WhereLooked() {
  const State& s = S();
  if (const char* env = std::getenv("OVALON_ASSETS"); env && *env && s.root == env)
    return " (the assets folder OVALON_ASSETS names)";
  if (s.searched.empty()) return "";
  std::string out = "; no assets folder in ";
  for (size_t i = 0; i < s.searched.size(); ++i) out += (i ? ", " : "") + s.searched[i];
  return out + " (OVALON_ASSETS names one)";
}

void Resources::SetRoot(std::string root) {
  State& s = S();
  s.root = std::move(root);
  s.rootSet = !s.root.empty();
  s.searched.clear();
  s.cache.clear();
}

const std::string& Resources::root() {
  State& s = S();
  if (!s.rootSet) {
    s.root = FindRoot(s.searched);
    s.rootSet = true;
  }
  return s.root;
}

std::string Resources::PathOf(std::string_view name) { return (fs::path(root()) / FileName(name)).string(); }

std::string Resources::DisplayName(std::string_view name) { return "assets/" + FileName(name); }

bool Resources::Exists(std::string_view name) {
  std::error_code ec;
  return fs::is_regular_file(PathOf(name), ec);
}

const nlohmann::json& Resources::Load(std::string_view name) {
  State& s = S();
  if (auto it = s.cache.find(name); it != s.cache.end()) return it->second;
  std::string path = PathOf(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetError(DisplayName(name) + ": file not found (looked for " + path + ")" + WhereLooked());
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw AssetError(DisplayName(name) + ": malformed JSON (" + path + "): " + e.what());
  }
  return s.cache.emplace(std::string(name), std::move(doc)).first->second;
}

std::vector<unsigned char> Resources::LoadBytes(std::string_view fileName) {
  std::string path = (fs::path(root()) / std::string(fileName)).string();
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw AssetError("assets/" + std::string(fileName) + ": file not found (looked for " + path + ")" + WhereLooked());
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Resources::ClearCache() { S().cache.clear(); }

// ---- AssetReader ----

AssetReader::AssetReader(const nlohmann::json& json, std::string where, std::string prefix)
    : m_json(&json), m_where(std::move(where)), m_prefix(std::move(prefix)) {}

AssetReader AssetReader::Open(std::string_view assetName) {
  const nlohmann::json& doc = Resources::Load(assetName);
  AssetReader r(doc, Resources::DisplayName(assetName));
  if (!doc.is_object()) throw AssetError(r.m_where + ": the top level must be an object");
  return r;
}

std::string AssetReader::FieldPath(std::string_view field) const {
  if (m_prefix.empty()) return std::string(field);
  return m_prefix + "." + std::string(field);
}

void AssetReader::Fail(std::string_view field, std::string_view problem) const {
  throw AssetError(m_where + ": field \"" + FieldPath(field) + "\" " + std::string(problem));
}

bool AssetReader::Has(std::string_view field) const {
  return m_json->is_object() && m_json->find(field) != m_json->end();
}

const nlohmann::json& AssetReader::Required(std::string_view field) const {
  if (!m_json->is_object()) {
    if (m_prefix.empty()) throw AssetError(m_where + ": the top level must be an object");
    throw AssetError(m_where + ": field \"" + m_prefix + "\" must be an object");
  }
  auto it = m_json->find(field);
  if (it == m_json->end()) Fail(field, "is missing");
  return *it;
}

double AssetReader::Double(std::string_view field) const {
  const auto& v = Required(field);
  if (!v.is_number()) Fail(field, "must be a number");
  return v.get<double>();
}

float AssetReader::Float(std::string_view field) const { return static_cast<float>(Double(field)); }

int AssetReader::Int(std::string_view field) const {
  const auto& v = Required(field);
  if (v.is_number_integer()) {
    auto n = v.get<int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) Fail(field, "is out of range for an integer");
    return static_cast<int>(n);
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (d == static_cast<double>(static_cast<int64_t>(d)) && d >= INT32_MIN && d <= INT32_MAX)
      return static_cast<int>(d);
  }
  Fail(field, "must be an integer");
}

bool AssetReader::Bool(std::string_view field) const {
  const auto& v = Required(field);
  if (!v.is_boolean()) Fail(field, "must be true or false");
  return v.get<bool>();
}

std::string AssetReader::String(std::string_view field) const {
  const auto& v = Required(field);
  if (!v.is_string()) Fail(field, "must be a string");
  return v.get<std::string>();
}

float AssetReader::Float(std::string_view field, float fallback) const { return Has(field) ? Float(field) : fallback; }
int AssetReader::Int(std::string_view field, int fallback) const { return Has(field) ? Int(field) : fallback; }
bool AssetReader::Bool(std::string_view field, bool fallback) const { return Has(field) ? Bool(field) : fallback; }
std::string AssetReader::String(std::string_view field, const std::string& fallback) const {
  return Has(field) ? String(field) : fallback;
}

const nlohmann::json& AssetReader::Array(std::string_view field) const {
  const auto& v = Required(field);
  if (!v.is_array()) Fail(field, "must be an array");
  return v;
}

AssetReader AssetReader::Object(std::string_view field) const {
  const auto& v = Required(field);
  if (!v.is_object()) Fail(field, "must be an object");
  return AssetReader(v, m_where, FieldPath(field));
}

std::vector<AssetReader> AssetReader::Objects(std::string_view field) const {
  const auto& arr = Array(field);
  std::vector<AssetReader> out;
  out.reserve(arr.size());
  for (size_t i = 0; i < arr.size(); ++i) {
    std::string path = FieldPath(field) + "[" + std::to_string(i) + "]";
    if (!arr[i].is_object()) throw AssetError(m_where + ": field \"" + path + "\" must be an object");
    out.emplace_back(arr[i], m_where, path);
  }
  return out;
}

}  // namespace ovalon
