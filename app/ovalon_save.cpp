// ovalon-save: looks into and makes save files.
//   dump [--plain] [FILE]        the dictionary as JSON, each value with its type (FILE: the game's save)
//   pack [--plain] IN.json -o OUT  the JSON of dump back into a save file (or plain bytes with --plain)
//   check                        which of the save and its backup load, judged as the game judges them;
//                                exit status 0 when the game would load one
// Encrypted files open with this installation's key material (the "cryptoKey" preference of the data folder)
// or, like the game, with any other key the game can make; --identifier opens with that identifier's key only.
// A NaN keeps its exact bits in the JSON ("bits", hexadecimal), so dump and pack change no number.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "CommandLine.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "game/data/GameData.h"
#include "game/data/KeyMaterial.h"
#include "game/data/Nrbf.h"
#include "game/data/SaveFile.h"
#include "game/data/SaveKeyRules.h"
#include "game/data/SaveReading.h"

namespace ovalon {
namespace {

using Json = nlohmann::ordered_json;

struct Failure {
  std::string message;
};

bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07;
    else return false;
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = cp << 6 | (cc & 0x3F);
    }
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

std::string ToHex(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  if (hex.size() % 2) throw Failure{"odd number of hex digits in \"" + hex + "\""};
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
    if (ec != std::errc() || p != hex.data() + i + 2) throw Failure{"bad hex digits in \"" + hex + "\""};
    out += static_cast<char>(v);
  }
  return out;
}

// A JSON value for a message: one line, at most 80 characters.
std::string Short(const Json& j) {
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  return text.size() > 80 ? text.substr(0, 77) + "..." : text;
}

// Text as JSON: a string when it is valid UTF-8, else under "<field>_hex".
void PutText(Json& j, const char* field, const std::string& s) {
  if (IsUtf8(s)) j[field] = s;
  else j[std::string(field) + "_hex"] = ToHex(s);
}

std::string GetText(const Json& j, const char* field) {
  if (j.contains(field) && j[field].is_string()) return j[field].get<std::string>();
  std::string hexField = std::string(field) + "_hex";
  if (j.contains(hexField) && j[hexField].is_string()) return FromHex(j[hexField].get<std::string>());
  throw Failure{std::string("entry without a text \"") + field + "\": " + Short(j)};
}

Json NonFinite(double v) { return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"); }

// The raw bits of a number as hexadecimal, for a NaN (whose sign and payload no decimal keeps).
template <typename Bits, typename T>
std::string BitsHex(T v) {
  Bits bits;
  std::memcpy(&bits, &v, sizeof bits);
  char buf[24];
  std::snprintf(buf, sizeof buf, sizeof(Bits) == 4 ? "%08llx" : "%016llx", static_cast<unsigned long long>(bits));
  return buf;
}

template <typename Bits, typename T>
T FromBitsHex(const Json& j, const std::string& key) {
  if (!j.is_string() || j.get<std::string>().size() != 2 * sizeof(Bits))
    throw Failure{"entry \"" + key + "\": \"bits\" must be " + std::to_string(2 * sizeof(Bits)) + " hex digits"};
  const std::string hex = j.get<std::string>();
  unsigned long long bits = 0;
  auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
  if (ec != std::errc() || p != hex.data() + hex.size())
    throw Failure{"entry \"" + key + "\": bad hex digits in \"bits\""};
  Bits narrow = static_cast<Bits>(bits);
  T v;
  std::memcpy(&v, &narrow, sizeof v);
  return v;
}

// A float as the shortest decimal that reads back as the same float.
Json FloatJson(float f) {
  if (!std::isfinite(f)) return NonFinite(f);
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  double d = std::strtod(std::string(buf, end).c_str(), nullptr);
  if (static_cast<float>(d) == f && std::signbit(d) == std::signbit(f)) return d;
  return static_cast<double>(f);
}

double NumberOf(const Json& v, const std::string& key) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if (s == "NaN") return std::nan("");
    if (s == "Infinity") return INFINITY;
    if (s == "-Infinity") return -INFINITY;
  }
  throw Failure{"entry \"" + key + "\": not a number: " + Short(v)};
}

Json ToJson(const SaveDictionary& d) {
  Json entries = Json::array();
  for (const auto& [key, value] : d) {
    Json e = Json::object();
    PutText(e, "key", key);
    e["type"] = SaveValueTypeName(TypeOf(value));
    switch (TypeOf(value)) {
      case SaveValueType::Int: e["value"] = std::get<int32_t>(value); break;
      case SaveValueType::Bool: e["value"] = std::get<bool>(value); break;
      case SaveValueType::Float: {
        float v = std::get<float>(value);
        e["value"] = FloatJson(v);
        if (std::isnan(v)) e["bits"] = BitsHex<uint32_t>(v);
        break;
      }
      case SaveValueType::Double: {
        double v = std::get<double>(value);
        e["value"] = std::isfinite(v) ? Json(v) : NonFinite(v);
        if (std::isnan(v)) e["bits"] = BitsHex<uint64_t>(v);
        break;
      }
      case SaveValueType::String: PutText(e, "value", std::get<std::string>(value)); break;
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

SaveDictionary FromJson(const Json& j) {
  if (!j.is_array()) throw Failure{"the JSON must be an array of entries, as dump prints it"};
  SaveDictionary d;
  for (const Json& e : j) {
    if (!e.is_object() || !e.contains("type") || !e["type"].is_string())
      throw Failure{"entry without a \"type\": " + Short(e)};
    std::string key = GetText(e, "key");
    std::string type = e["type"].get<std::string>();
    if (type != "string" && !e.contains("value")) throw Failure{"entry \"" + key + "\" has no value"};
    SaveValue value;
    if (type == "int") {
      if (!e["value"].is_number_integer()) throw Failure{"entry \"" + key + "\": not an integer"};
      int64_t v = e["value"].get<int64_t>();
      if (v < INT32_MIN || v > INT32_MAX) throw Failure{"entry \"" + key + "\": out of the 32-bit range"};
      value = static_cast<int32_t>(v);
    } else if (type == "bool") {
      if (!e["value"].is_boolean()) throw Failure{"entry \"" + key + "\": not true or false"};
      value = e["value"].get<bool>();
    } else if (type == "float") {
      value = e.contains("bits") ? FromBitsHex<uint32_t, float>(e["bits"], key)
                                 : static_cast<float>(NumberOf(e["value"], key));
    } else if (type == "double") {
      value = e.contains("bits") ? FromBitsHex<uint64_t, double>(e["bits"], key) : NumberOf(e["value"], key);
    } else if (type == "string") {
      value = GetText(e, "value");
    } else {
      throw Failure{"entry \"" + key + "\": unknown type \"" + type + "\" (int, bool, float, double, string)"};
    }
    if (!d.Add(key, std::move(value))) throw Failure{"key \"" + key + "\" appears twice"};
  }
  return d;
}

// The identifier byte to try first: --identifier's, else this data folder's (the "cryptoKey" preference, or
// the device identifier the game would take it from); read only, nothing is created.
std::optional<uint8_t> PreferredByte(const std::string& identifier, const std::string& dataDir) {
  if (!identifier.empty()) return KeyMaterial::IdentifierByte(identifier);
  if (Prefs::HasKey(KeyMaterial::PREF_KEY) && !Prefs::GetString(KeyMaterial::PREF_KEY).empty())
    return KeyMaterial::IdentifierByte(Prefs::GetString(KeyMaterial::PREF_KEY));
  std::ifstream in(dataDir + "/device-id");
  std::string id;
  if (in && std::getline(in, id) && !id.empty()) return KeyMaterial::IdentifierByte(id);
  return std::nullopt;
}

std::vector<uint8_t> ReadInput(const std::string& path) {
  if (!SaveFile::Exists(path)) throw Failure{"no file at " + path};
  try {
    return SaveFile::ReadAll(path);
  } catch (const std::exception& e) {
    throw Failure{std::string("cannot read ") + path + ": " + e.what()};
  }
}

// The JSON of dump is an array of flat entries; anything nested deeper is refused before it is parsed.
void CheckDepth(const std::string& text, const std::string& path) {
  constexpr int kMaxDepth = 8;
  if (Resources::NestingDepth(text) > kMaxDepth)
    throw Failure{path + ": nested more than " + std::to_string(kMaxDepth) + " deep"};
}

struct Context {
  std::string dataDir;     // the data folder
  std::string identifier;  // --identifier
  bool plain = false;
};

int Dump(const Context& c, const std::string& file) {
  std::string path = file.empty() ? GameData::savePath() : file;
  std::vector<uint8_t> bytes = ReadInput(path);
  SaveDictionary d;
  if (c.plain) {
    try {
      d = ReadNrbfDictionary(bytes);
    } catch (const std::exception& e) {
      throw Failure{path + " is not a plain save dictionary: " + e.what()};
    }
  } else if (!c.identifier.empty()) {
    try {
      d = SaveFile::Decode(bytes, KeyMaterial::FromIdentifier(c.identifier));
    } catch (const std::exception& e) {
      throw Failure{path + " does not decode as a save with the key of that identifier: " + e.what()};
    }
  } else {
    SaveReading r = ReadSaveFile(path, PreferredByte("", c.dataDir), std::nullopt);
    if (!r.decoded())
      throw Failure{path + " does not decode as a save (damaged, or not a save of the game): " + r.problems.front()};
    d = std::move(r.data);
  }
  std::cout << ToJson(d).dump(2) << "\n";
  return 0;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The JSON of a save is larger than the save (texts that are not UTF-8 double in hex); beyond this it cannot
// make a save the game reads.
constexpr uint64_t kMaxJsonSize = 4ull * SaveFile::MAX_FILE_SIZE;

std::string ReadJson(const std::string& path) {
  if (!SaveFile::Exists(path)) throw Failure{"no file at " + path};
  std::error_code ec;
  if (std::filesystem::file_size(path, ec) > kMaxJsonSize || ec)
    throw Failure{path + ": larger than the " + std::to_string(kMaxJsonSize) + " bytes a save's JSON can have"};
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  if (!file) throw Failure{"cannot read " + path};
  return text.str();
}

int Pack(const Context& c, const std::string& in, const std::string& out) {
  const std::string text = ReadJson(in);
  CheckDepth(text, in);
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) throw Failure{in + " is not valid JSON"};
  SaveDictionary d = FromJson(j);
  // Nothing the game would refuse (a key of the wrong type, a negative count, a file too large to read)
  // goes into a save.
  for (const auto& [key, value] : d)
    if (std::string problem = CheckSaveEntry(key, value, true); !problem.empty()) throw Failure{in + ": " + problem};
  std::vector<uint8_t> bytes;
  try {
    if (c.plain) {
      bytes = WriteNrbfDictionary(d);
      if (bytes.size() > SaveFile::MAX_FILE_SIZE)
        throw SaveIoError("the dictionary would be " + std::to_string(bytes.size()) + " bytes, more than the " +
                          std::to_string(SaveFile::MAX_FILE_SIZE) + " the game reads");
    } else {
      std::optional<uint8_t> b = PreferredByte(c.identifier, c.dataDir);
      if (!b)
        throw Failure{"no \"cryptoKey\" preference in " + Prefs::filePath() +
                      " (the game has not run with this data folder); pass --identifier"};
      bytes = SaveFile::Encode(d, KeyMaterial::FromByte(*b));
    }
  } catch (const SaveIoError& e) {
    throw Failure{in + ": " + e.what()};
  }
  try {
    // Written into a save folder, the file goes on its checksum list, or the game would take it for damage.
    if (!c.plain && SaveFile::ReadChecksums(FolderOf(out))) SaveFile::RecordChecksum(FolderOf(out), bytes);
    SaveFile::WriteAtomic(out, bytes);
  } catch (const std::exception& e) {
    throw Failure{std::string("cannot write ") + out + ": " + e.what()};
  }
  std::cerr << "wrote " << d.size() << " entries to " << out << "\n";
  return 0;
}

int Check(const Context& c) {
  const auto checksums = SaveFile::ReadChecksums(GameData::rootPath());
  const std::optional<uint8_t> preferred = PreferredByte(c.identifier, c.dataDir);
  std::vector<SaveReading> readings;
  for (const std::string& path : {GameData::savePath(), GameData::backupPath()})
    readings.push_back(ReadSaveFile(path, preferred, checksums));
  const char* labels[] = {"save", "backup"};
  for (size_t i = 0; i < readings.size(); ++i)
    std::cout << labels[i] << " " << readings[i].path << ": " << readings[i].Verdict() << "\n";
  const int chosen = ChooseSaveReading(readings);
  if (chosen < 0) {
    std::cout << "neither file loads: the game would start from an empty store\n";
    return 1;
  }
  const SaveReading& r = readings[chosen];
  std::cout << "the game loads the " << labels[chosen];
  if (!r.mistyped.empty()) std::cout << ", the keys of the wrong type reading as their defaults";
  if (preferred && r.identifierByte != *preferred) std::cout << " (with another installation's key)";
  std::cout << "\n";
  return 0;
}

}  // namespace
}  // namespace ovalon

int main(int argc, char** argv) {
  using namespace ovalon;
  CLI::App app{"Looks into and makes Ovalon save files.", "ovalon-save"};
  cli::OneLineErrors(app);
  app.require_subcommand(1);
  // The subcommands pass the options they do not know on to here: --data-dir, --identifier and --plain go
  // before or after the subcommand.
  app.fallthrough();
  std::string dataDir, identifier;
  app.add_option("--data-dir", dataDir, "the game's data folder (default: the game's own)");
  app.add_option("--identifier", identifier, "the identifier whose key opens the file (default: \"cryptoKey\")");

  bool plain = false;
  app.add_flag("--plain", plain, "the file is (dump) or is written as (pack) unencrypted dictionary bytes");
  std::string file, in, out;
  CLI::App* dump = app.add_subcommand("dump", "print a save file as JSON");
  dump->add_flag("--plain", plain, "the file is unencrypted dictionary bytes (the cloud form)");
  dump->add_option("FILE", file, "the file (default: the game's save file)");
  CLI::App* pack = app.add_subcommand("pack", "make a save file from the JSON of dump");
  pack->add_flag("--plain", plain, "write unencrypted dictionary bytes (the cloud form)");
  pack->add_option("IN", in, "the JSON file")->required();
  pack->add_option("-o,--output", out, "the file to write")->required();
  CLI::App* check = app.add_subcommand("check", "tell which of the save and its backup load");

  if (int code = cli::Parse(app, argc, argv); code >= 0) return code;
  try {
    // The folder asked about is looked into, never made.
    const bool needsFolder = check->parsed() || (dump->parsed() && file.empty());
    std::error_code ec;
    if (!dataDir.empty() && needsFolder && !std::filesystem::is_directory(dataDir, ec))
      throw Failure{"no data folder at " + dataDir};
    if (!dataDir.empty()) Application::SetPersistentDataPath(dataDir);
    Context c{dataDir.empty() ? Application::persistentDataPath() : dataDir, identifier, plain};
    if (dump->parsed()) return Dump(c, file);
    if (pack->parsed()) return Pack(c, in, out);
    if (check->parsed()) return Check(c);
  } catch (const Failure& f) {
    std::cerr << "ovalon-save: " << f.message << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "ovalon-save: " << e.what() << "\n";
    return 1;
  }
  return 2;
}
