/*
 * Turns asset names into paths under one root folder, reads files within a size limit and hands
 * back parsed JSON or raw bytes. Load checks the cache, then runs path building, reading, the
 * nesting check and the parser in that order; a document is cached only after all of them succeed.
 * The root is searched for on first use and kept until SetRoot replaces it. Root, search list and
 * cache share one function-local state without a lock, so callers must not use it from several
 * threads at once.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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
  // Keyed by the name as the caller wrote it, so "tuning" and "tuning.json" are two entries. The
  // transparent comparator lets find() take a string_view without building a string.
  std::map<std::string, nlohmann::json, std::less<>> cache;
};

State& S() {
  static State state;
  return state;
}

// Gives an empty string when the link cannot be read; FindRoot then skips the places relative to
// the executable.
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
  // An empty variable counts as unset. A set one is returned unchecked, even if it holds no
  // tuning.json, and leaves the search list empty.
  if (const char* env = std::getenv("OVALON_ASSETS"); env && *env) {
    return env;
  }
  std::vector<fs::path> candidates;
  if (std::string exeDir = ExecutableDir(); !exeDir.empty()) {
    // Installed: <prefix>/bin/ovalon and <prefix>/share/ovalon/assets.
    candidates.push_back(fs::path(exeDir) / ".." / "share" / "ovalon" / "assets");
    // The build tree: <checkout>/build/<type>/app/ovalon and <checkout>/assets, or a folder nearer.
    fs::path dir = exeDir;
    // From /src/build/debug/app this adds /src/build/debug/assets, /src/build/assets, /src/assets
    // and /assets, nearest first. The loop ends early at the filesystem root.
    for (int up = 0; up < 4 && dir.has_parent_path() && dir != dir.root_path(); ++up) {
      dir = dir.parent_path();
      candidates.push_back(dir / "assets");
    }
  }
  candidates.push_back("assets");
  for (const fs::path& c : candidates) {
    searched.push_back(Canonical(c));
    // The working directory's folder is returned in relative form, so it follows later changes of
    // the working directory; the other candidates become absolute here.
    if (IsAssetsFolder(c)) return c == "assets" ? std::string("assets") : Canonical(c);
  }
  // Nothing matched, but a root is still returned, so the failure surfaces as an AssetError when a
  // file is first read.
  return "assets";
}

// A dot counts only after the last slash: "v1.2/daily" has no extension and gets ".json", while
// "fonts/a.ttf" is kept.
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

// An empty root makes the next root() call search again. Clearing the cache drops documents of the
// old root, which also invalidates every reference Load has handed out.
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

namespace {

// The file's bytes, at most `limit` of them; an AssetError when it is missing, not a file or larger.
std::string ReadFile(const std::string& shown, const std::string& path, size_t limit) {
  // The error_code overloads keep filesystem exceptions from escaping, so callers see these
  // failures as AssetError.
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status))
    throw AssetError(shown + ": file not found (looked for " + path + ")" + Resources::WhereLooked());
  if (!fs::is_regular_file(status)) throw AssetError(shown + ": is not a regular file (" + path + ")");
  const uintmax_t size = fs::file_size(path, ec);
  const auto tooLarge = [&] {
    return AssetError(shown + ": is larger than the " + std::to_string(limit >> 20) + " MiB a data file may be");
  };
  if (!ec && size > limit) throw tooLarge();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetError(shown + ": cannot be read (" + path + ")");
  // One byte more than it should hold, to see a file that grew meanwhile.
  std::string bytes(ec ? limit + 1 : static_cast<size_t>(size) + 1, '\0');
  // Asking for one byte too many normally ends in end-of-file, which sets failbit, so only bad()
  // is treated as an error. A 10-byte file is asked for 11 bytes, gcount() gives 10 and the buffer
  // shrinks to that.
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) throw AssetError(shown + ": cannot be read (" + path + ")");
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.size() > limit) throw tooLarge();
  return bytes;
}

// "[json.exception.parse_error.101] parse error at line 2, column 5: syntax error ...; last read: '...'" ->
// "parse error at line 2, column 5: syntax error ..." (the text read may hold anything, line breaks too).
std::string ParseProblem(const std::string& what) {
  std::string s = what;
  // rfind with position 0 is a starts-with test, so a "] " inside other messages is left alone.
  if (size_t close = s.find("] "); s.rfind("[json.exception", 0) == 0 && close != std::string::npos)
    s = s.substr(close + 2);
  if (size_t last = s.find("; last read"); last != std::string::npos) s = s.substr(0, last);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return s;
}

}  // namespace

// The reference points into a map node: loading further assets leaves it valid, but SetRoot and
// ClearCache end its life.
const nlohmann::json& Resources::Load(std::string_view name) {
  State& s = S();
  if (auto it = s.cache.find(name); it != s.cache.end()) return it->second;
  const std::string path = PathOf(name), shown = DisplayName(name);
  const std::string text = ReadFile(shown, path, kMaxAssetBytes);
  // Must come before the parse, so that an overly deep document is refused before any of its tree
  // is built.
  if (NestingDepth(text) > kMaxDepth)
    throw AssetError(shown + ": nests deeper than " + std::to_string(kMaxDepth) + " levels");
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw AssetError(shown + ": malformed JSON: " + ParseProblem(e.what()));
  }
  return s.cache.emplace(std::string(name), std::move(doc)).first->second;
}

// Unlike Load, this adds no ".json", caches nothing and reads the file again on each call, under
// the larger kMaxFileBytes limit.
std::vector<unsigned char> Resources::LoadBytes(std::string_view fileName) {
  const std::string path = (fs::path(root()) / std::string(fileName)).string();
  const std::string bytes = ReadFile("assets/" + std::string(fileName), path, kMaxFileBytes);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

void Resources::ClearCache() { S().cache.clear(); }

// Counts brackets in one pass without matching their kinds; malformed text is left to the parser.
// {"a":[1,"]"]} gives 2, because the bracket inside the string is skipped.
int Resources::NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace ovalon
