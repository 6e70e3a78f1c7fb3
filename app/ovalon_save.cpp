// ovalon-save: looks into and makes save files.
//   dump [--plain] [FILE]        the dictionary as JSON, each value with its type (FILE: the game's save)
//   pack [--plain] IN.json -o OUT  the JSON of dump back into a save file (or plain bytes with --plain)
//   check                        which of the save and its backup load; exit status 0 when one does
// Encrypted files use this installation's key material (the "cryptoKey" preference of the data folder), or
// --identifier to open another installation's file.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "CommandLine.h"
#include "SaveKeyRules.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "game/data/GameData.h"
#include "game/data/KeyMaterial.h"
#include "game/data/Nrbf.h"
#include "game/data/SaveFile.h"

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

// Text as JSON: a string when it is valid UTF-8, else under "<field>_hex".
void PutText(Json& j, const char* field, const std::string& s) {
  if (IsUtf8(s)) j[field] = s;
  else j[std::string(field) + "_hex"] = ToHex(s);
}

std::string GetText(const Json& j, const char* field) {
  if (j.contains(field) && j[field].is_string()) return j[field].get<std::string>();
  std::string hexField = std::string(field) + "_hex";
  if (j.contains(hexField) && j[hexField].is_string()) return FromHex(j[hexField].get<std::string>());
  throw Failure{std::string("entry without a text \"") + field + "\": " + j.dump()};
}

Json NonFinite(double v) { return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity"); }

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
  throw Failure{"entry \"" + key + "\": not a number: " + v.dump()};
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
      case SaveValueType::Float: e["value"] = FloatJson(std::get<float>(value)); break;
      case SaveValueType::Double: {
        double v = std::get<double>(value);
        e["value"] = std::isfinite(v) ? Json(v) : NonFinite(v);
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
      throw Failure{"entry without a \"type\": " + e.dump()};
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
      value = static_cast<float>(NumberOf(e["value"], key));
    } else if (type == "double") {
      value = NumberOf(e["value"], key);
    } else if (type == "string") {
      value = GetText(e, "value");
    } else {
      throw Failure{"entry \"" + key + "\": unknown type \"" + type + "\" (int, bool, float, double, string)"};
    }
    if (!d.Add(key, std::move(value))) throw Failure{"key \"" + key + "\" appears twice"};
  }
  return d;
}

KeyMaterial KeyFor(const std::string& identifier) {
  if (!identifier.empty()) return KeyMaterial::FromIdentifier(identifier);
  if (!Prefs::HasKey(KeyMaterial::PREF_KEY) || Prefs::GetString(KeyMaterial::PREF_KEY).empty())
    throw Failure{"no \"cryptoKey\" preference in " + Prefs::filePath() +
                  " (the game has not run with this data folder); pass --identifier"};
  return KeyMaterial::FromIdentifier(Prefs::GetString(KeyMaterial::PREF_KEY));
}

std::vector<uint8_t> ReadInput(const std::string& path) {
  if (!SaveFile::Exists(path)) throw Failure{"no file at " + path};
  try {
    return SaveFile::ReadAll(path);
  } catch (const std::exception& e) {
    throw Failure{std::string("cannot read ") + path + ": " + e.what()};
  }
}

SaveDictionary Decode(const std::string& path, bool plain, const std::string& identifier) {
  std::vector<uint8_t> bytes = ReadInput(path);
  try {
    return plain ? ReadNrbfDictionary(bytes) : SaveFile::Decode(bytes, KeyFor(identifier));
  } catch (const Failure&) {
    throw;
  } catch (const std::exception& e) {
    throw Failure{path + (plain ? " is not a plain save dictionary: "
                                : " does not decode as a save (damaged, or written on another installation): ") +
                  e.what()};
  }
}

int Dump(const std::string& file, bool plain, const std::string& identifier) {
  std::string path = file.empty() ? GameData::savePath() : file;
  std::cout << ToJson(Decode(path, plain, identifier)).dump(2) << "\n";
  return 0;
}

int Pack(const std::string& in, const std::string& out, bool plain, const std::string& identifier) {
  std::ifstream file(in);
  if (!file) throw Failure{"cannot open " + in};
  Json j = Json::parse(file, nullptr, false);
  if (j.is_discarded()) throw Failure{in + " is not valid JSON"};
  SaveDictionary d = FromJson(j);
  // Nothing the game would fail on (a key of the wrong type, negative cash) goes into a save.
  for (const auto& [key, value] : d)
    if (std::string problem = CheckSaveEntry(key, value); !problem.empty()) throw Failure{in + ": " + problem};
  std::vector<uint8_t> bytes = plain ? WriteNrbfDictionary(d) : SaveFile::Encode(d, KeyFor(identifier));
  try {
    SaveFile::WriteAtomic(out, bytes);
  } catch (const std::exception& e) {
    throw Failure{std::string("cannot write ") + out + ": " + e.what()};
  }
  std::cerr << "wrote " << d.size() << " entries to " << out << "\n";
  return 0;
}

int Check(const std::string& identifier) {
  bool any = false;
  for (auto [label, path] : {std::pair{"save", GameData::savePath()}, {"backup", GameData::backupPath()}}) {
    std::cout << label << " " << path << ": ";
    if (!SaveFile::Exists(path)) {
      std::cout << "missing\n";
      continue;
    }
    try {
      SaveDictionary d = Decode(path, false, identifier);
      std::cout << "loads (" << d.size() << " keys)\n";
      any = true;
    } catch (const Failure& f) {
      std::cout << "damaged: " << f.message << "\n";
    }
  }
  if (!any) std::cout << "neither file loads: the game would start from an empty store\n";
  return any ? 0 : 1;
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
  if (!dataDir.empty()) Application::SetPersistentDataPath(dataDir);
  try {
    if (dump->parsed()) return Dump(file, plain, identifier);
    if (pack->parsed()) return Pack(in, out, plain, identifier);
    if (check->parsed()) return Check(identifier);
  } catch (const Failure& f) {
    std::cerr << "ovalon-save: " << f.message << "\n";
    return 1;
  }
  return 2;
}
