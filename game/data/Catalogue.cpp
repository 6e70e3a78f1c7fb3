#include "game/data/Catalogue.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>
#include <unordered_set>

#include "engine/core/Log.h"
#include "game/services/AssetJson.h"

namespace ovalon {

namespace {

struct Loaded {
  std::optional<std::vector<CarEntry>> cars;
  std::optional<std::vector<NumberFontEntry>> fonts;
  std::optional<std::vector<SponsorEntry>> sponsors;
};
Loaded& Cache() {
  static Loaded loaded;
  return loaded;
}

void Skip(const std::string& where, size_t index, const std::string& why) {
  Log::Warning(where + ": entry " + std::to_string(index) + " skipped: " + why);
}

const nlohmann::json* List(const nlohmann::json& doc, const char* field, const std::string& where) {
  if (!doc.is_object() || !doc.contains(field) || !doc[field].is_array()) {
    Log::Warning(where + ": no \"" + field + "\" list");
    return nullptr;
  }
  return &doc[field];
}

bool Text(const nlohmann::json& entry, const char* field, std::string& out, bool required = true) {
  auto it = entry.find(field);
  if (it == entry.end()) return !required;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool Number(const nlohmann::json& entry, const char* field, float& out) {
  auto it = entry.find(field);
  if (it == entry.end()) return true;
  if (!it->is_number()) return false;
  out = it->get<float>();
  return std::isfinite(out);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

template <typename T, typename Parse>
std::vector<T> ParseList(const nlohmann::json& doc, const char* field, const std::string& where, Parse parse) {
  std::vector<T> out;
  const nlohmann::json* list = List(doc, field, where);
  if (!list) return out;
  std::unordered_set<std::string> seen;
  for (size_t i = 0; i < list->size(); ++i) {
    const auto& entry = (*list)[i];
    if (!entry.is_object()) {
      Skip(where, i, "not an object");
      continue;
    }
    std::string problem;
    std::optional<T> item = parse(entry, problem);
    if (!item) {
      Skip(where, i, problem);
      continue;
    }
    std::string id = [&] {
      if constexpr (std::is_same_v<T, CarEntry>) return item->UUID();
      else return item->name;
    }();
    if (!seen.insert(id).second) {
      Skip(where, i, "\"" + id + "\" appears twice");
      continue;
    }
    out.push_back(std::move(*item));
  }
  return out;
}

}  // namespace

bool ParseColor(const nlohmann::json& value, Color& out) {
  if (value.is_string()) {
    const std::string s = value.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {0, 0, 0, 1};
    for (size_t k = 0; k * 2 + 1 < s.size(); ++k) {
      int hi = HexDigit(s[1 + 2 * k]), lo = HexDigit(s[2 + 2 * k]);
      if (hi < 0 || lo < 0) return false;
      c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    float c[4] = {0, 0, 0, 1};
    for (size_t k = 0; k < value.size(); ++k) {
      if (!value[k].is_number()) return false;
      c[k] = value[k].get<float>();
      if (!(c[k] >= 0.0f && c[k] <= 1.0f)) return false;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  return false;
}

std::vector<CarEntry> Catalogue::ParseRoster(const nlohmann::json& doc, const std::string& where) {
  return ParseList<CarEntry>(doc, "cars", where, [](const nlohmann::json& e, std::string& problem) {
    std::optional<CarEntry> car;
    CarEntry c;
    if (!Text(e, "name", c.Name) || c.Name.empty()) {
      problem = "\"name\" must be non-empty text";
      return car;
    }
    if (!e.contains("year") || !e["year"].is_number_integer() || e["year"].get<int64_t>() < 1000 ||
        e["year"].get<int64_t>() > 9999) {
      problem = "\"year\" must be a year";
      return car;
    }
    c.Year = e["year"].get<int>();
    if (!e.contains("type") || !e["type"].is_number_integer() || e["type"].get<int64_t>() < 1 ||
        e["type"].get<int64_t>() > 3) {
      problem = "\"type\" must be 1 (Legends), 2 (Truck) or 3 (SpecCar)";
      return car;
    }
    c.Type = static_cast<CarType>(e["type"].get<int>());
    if (!Text(e, "uuid", c.m_UUID, false) || !Text(e, "body", c.body, false)) {
      problem = "\"uuid\" and \"body\" must be text";
      return car;
    }
    if (e.contains("backgroundColor") && !ParseColor(e["backgroundColor"], c.BackgroundColor)) {
      problem = "\"backgroundColor\" is not a colour";
      return car;
    }
    car = std::move(c);
    return car;
  });
}

std::vector<NumberFontEntry> Catalogue::ParseFonts(const nlohmann::json& doc, const std::string& where) {
  return ParseList<NumberFontEntry>(doc, "fonts", where, [](const nlohmann::json& e, std::string& problem) {
    std::optional<NumberFontEntry> font;
    NumberFontEntry f;
    if (!Text(e, "name", f.name) || f.name.empty()) {
      problem = "\"name\" must be non-empty text";
      return font;
    }
    if (!Text(e, "face", f.face, false) || !Number(e, "scaleX", f.scaleX) || !Number(e, "weight", f.weight) ||
        !Number(e, "oblique", f.oblique) || f.scaleX <= 0.0f) {
      problem = "\"face\" must be text and \"scaleX\" (above 0), \"weight\", \"oblique\" numbers";
      return font;
    }
    font = std::move(f);
    return font;
  });
}

std::vector<SponsorEntry> Catalogue::ParseSponsors(const nlohmann::json& doc, const std::string& where) {
  return ParseList<SponsorEntry>(doc, "sponsors", where, [](const nlohmann::json& e, std::string& problem) {
    std::optional<SponsorEntry> sponsor;
    SponsorEntry s;
    if (!Text(e, "name", s.name) || s.name.empty()) {
      problem = "\"name\" must be non-empty text";
      return sponsor;
    }
    if (!Text(e, "summary", s.summary, false) || !Text(e, "bonusTitle", s.bonusTitle, false) ||
        !Text(e, "bonusBody", s.bonusBody, false)) {
      problem = "\"summary\", \"bonusTitle\" and \"bonusBody\" must be text";
      return sponsor;
    }
    if (e.contains("colors")) {
      const auto& colors = e["colors"];
      if (!colors.is_array() || colors.size() > 3) {
        problem = "\"colors\" must list up to three colours";
        return sponsor;
      }
      for (size_t k = 0; k < colors.size(); ++k)
        if (!ParseColor(colors[k], s.colors[k])) {
          problem = "\"colors\" holds something that is not a colour";
          return sponsor;
        }
    }
    sponsor = std::move(s);
    return sponsor;
  });
}

const std::vector<CarEntry>& Catalogue::cars() {
  auto& c = Cache();
  if (!c.cars) {
    auto doc = LoadJsonAsset("roster");
    c.cars = doc ? ParseRoster(*doc, AssetPath("roster")) : std::vector<CarEntry>{};
  }
  return *c.cars;
}

const std::vector<NumberFontEntry>& Catalogue::numberFonts() {
  auto& c = Cache();
  if (!c.fonts) {
    auto doc = LoadJsonAsset("fonts");
    c.fonts = doc ? ParseFonts(*doc, AssetPath("fonts")) : std::vector<NumberFontEntry>{};
  }
  return *c.fonts;
}

const std::vector<SponsorEntry>& Catalogue::sponsors() {
  auto& c = Cache();
  if (!c.sponsors) {
    auto doc = LoadJsonAsset("sponsors");
    c.sponsors = doc ? ParseSponsors(*doc, AssetPath("sponsors")) : std::vector<SponsorEntry>{};
  }
  return *c.sponsors;
}

void Catalogue::Reload() { Cache() = Loaded{}; }

}  // namespace ovalon
