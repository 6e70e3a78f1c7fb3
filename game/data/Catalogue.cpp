/*
 * Turns the roster, font and sponsor documents into typed entries and keeps each list after its
 * first use. An accessor loads its document, and the matching parser reads it through an
 * AssetReader built with that document's field table, which states the allowed sizes and ranges.
 * Parsers also reject repeated identifiers and unreadable colours. The three lists share one cache
 * but fill independently, and Reload empties them together.
 */
#include "game/data/Catalogue.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_set>

#include "engine/core/AssetReader.h"

namespace ovalon {

namespace {

// An empty optional means not loaded yet, which is distinct from a list that was loaded.
struct Loaded {
  std::optional<std::vector<CarEntry>> cars;
  std::optional<std::vector<NumberFontEntry>> fonts;
  std::optional<std::vector<SponsorEntry>> sponsors;
};
// The cache is a local static, so it is built on first use and does not depend on the order in
// which other statics are initialised.
Loaded& Cache() {
  static Loaded loaded;
  return loaded;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast to unsigned char matters because tolower is undefined for negative values other than
  // EOF, which a plain char can hold. The result is -1 for a character that is not a hex digit.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A colour in a list (the sponsors' three), as messages name it: "colors[1]".
Color ColorAt(const AssetReader& r, std::string_view key, const nlohmann::json& value, size_t index) {
  Color c;
  if (!ParseColor(value, c))
    r.Fail(std::string(key) + "[" + std::to_string(index) + "]",
           "is not a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] from 0 to 1)");
  return c;
}

// The identifiers of a catalogue's entries are its save keys: each names one entry.
void Unique(std::unordered_set<std::string>& seen, const AssetReader& entry, std::string_view key,
            const std::string& id) {
  // The set has to live as long as one document's parse: insert reports false when the identifier
  // is already there.
  if (!seen.insert(id).second) entry.Fail(key, "\"" + id + "\" is used by another entry");
}

// Years and series of the roster; the car's identifier and body are names, not texts.
constexpr AssetRange kRosterFields[] = {
    field::List("cars", 1, 1000),
    field::Text("cars[].name", 1, 48),
    field::Number("cars[].year", 1000, 9999),
    field::Number("cars[].type", 1, 3),
    field::Text("cars[].uuid", 1, 64, field::optional),
    field::Text("cars[].body", 1, 32, field::optional),
    field::Numbers("cars[].backgroundColor", 0, 1, 3, 4, field::optional),
};

// scaleX stretches the digits, weight thickens their strokes (a fraction of the digit height), oblique slants
// them; face is a file of the installed font package.
constexpr AssetRange kFontFields[] = {
    field::List("fonts", 1, 200),
    field::Text("fonts[].name", 1, 32),
    field::Text("fonts[].face", 1, 128, field::optional),
    field::Number("fonts[].scaleX", 0.25, 4, field::optional),
    field::Number("fonts[].weight", 0, 0.5, field::optional),
    field::Number("fonts[].oblique", -1, 1, field::optional),
};

// The limit of three colours also bounds the index that ParseSponsors uses to fill an entry's
// colours.
constexpr AssetRange kSponsorFields[] = {
    field::List("sponsors", 1, 200),
    field::Text("sponsors[].name", 1, 48),
    field::Text("sponsors[].summary", 0, 400, field::optional),
    field::Text("sponsors[].bonusTitle", 0, 64, field::optional),
    field::Text("sponsors[].bonusBody", 0, 400, field::optional),
    field::List("sponsors[].colors", 0, 3, field::optional),
};

}  // namespace

// Strings go through ParseColor, and other values are read as a list of numbers. The caller's
// field table must hold that list to three or four numbers, because the first three are read here
// without a size check. A missing fourth number means opaque.
Color ReadAssetColor(const AssetReader& r, std::string_view key) {
  auto v = r.json().find(key);
  Color c;
  if (v != r.json().end() && v->is_string()) {
    if (!ParseColor(*v, c)) r.Fail(key, "is not a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] from 0 to 1)");
    return c;
  }
  const std::vector<float> n = r.Floats(key);
  return {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
}

// Writes to out only on success, so a caller's colour is unchanged when the value is rejected.
bool ParseColor(const nlohmann::json& value, Color& out) {
  if (value.is_string()) {
    const std::string s = value.get<std::string>();
    // Seven characters are the hash and three pairs of digits; nine add a pair for alpha.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {0, 0, 0, 1};
    // Each pass reads one pair, so \"#FF8000\" gives 255/255 = 1, 128/255 = about 0.5 and 0, while
    // alpha keeps its preset 1.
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
      // Written as a negated range test so that NaN, for which both comparisons are false, is
      // rejected too.
      if (!(c[k] >= 0.0f && c[k] <= 1.0f)) return false;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  return false;
}

std::vector<CarEntry> Catalogue::ParseRoster(const nlohmann::json& doc, const std::string& where) {
  const AssetReader r(doc, where, kRosterFields);
  std::vector<CarEntry> out;
  std::unordered_set<std::string> seen;
  for (const AssetReader& e : r.Objects("cars")) {
    CarEntry c;
    c.Name = e.String("name");
    c.Year = e.Int("year");
    // The cast does not check its number; the roster table's range of 1 to 3 for this field does.
    c.Type = static_cast<CarType>(e.Int("type"));
    c.m_UUID = e.String("uuid", "");
    c.body = e.String("body", "");
    if (e.Has("backgroundColor")) c.BackgroundColor = ReadAssetColor(e, "backgroundColor");
    // The failure is reported on the field the entry really has: the uuid when one is given,
    // otherwise the name. The check comes before the entry is moved into the list, while its
    // strings are still intact.
    Unique(seen, e, c.m_UUID.empty() ? "name" : "uuid", c.UUID());
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<NumberFontEntry> Catalogue::ParseFonts(const nlohmann::json& doc, const std::string& where) {
  const AssetReader r(doc, where, kFontFields);
  std::vector<NumberFontEntry> out;
  std::unordered_set<std::string> seen;
  for (const AssetReader& e : r.Objects("fonts")) {
    NumberFontEntry f;
    f.name = e.String("name");
    f.face = e.String("face", "");
    // A file of the font package's folder, never a path out of it.
    if (f.face.find('/') != std::string::npos || f.face.find('\\') != std::string::npos || f.face == "." ||
        f.face == "..")
      e.Fail("face", "must be a file name, without a folder");
    // The defaults leave the digits as the face draws them: unstretched, with no added stroke
    // weight and no slant.
    f.scaleX = e.Float("scaleX", 1.0f);
    f.weight = e.Float("weight", 0.0f);
    f.oblique = e.Float("oblique", 0.0f);
    Unique(seen, e, "name", f.name);
    out.push_back(std::move(f));
  }
  return out;
}

std::vector<SponsorEntry> Catalogue::ParseSponsors(const nlohmann::json& doc, const std::string& where) {
  const AssetReader r(doc, where, kSponsorFields);
  std::vector<SponsorEntry> out;
  std::unordered_set<std::string> seen;
  for (const AssetReader& e : r.Objects("sponsors")) {
    SponsorEntry s;
    s.name = e.String("name");
    s.summary = e.String("summary", "");
    s.bonusTitle = e.String("bonusTitle", "");
    s.bonusBody = e.String("bonusBody", "");
    if (e.Has("colors")) {
      const nlohmann::json& colors = e.Array("colors");
      // A shorter list fills only the leading colours, and the rest keep the entry's defaults. The
      // index goes along so that a failure can name the exact element.
      for (size_t k = 0; k < colors.size(); ++k) s.colors[k] = ColorAt(e, "colors", colors[k], k);
    }
    Unique(seen, e, "name", s.name);
    out.push_back(std::move(s));
  }
  return out;
}

// The document is read on the first call only. If loading or parsing throws, the slot stays empty
// and the next call tries again. The returned reference points into the cache.
const std::vector<CarEntry>& Catalogue::cars() {
  auto& c = Cache();
  if (!c.cars) c.cars = ParseRoster(Resources::Load("roster"), Resources::DisplayName("roster"));
  return *c.cars;
}

const std::vector<NumberFontEntry>& Catalogue::numberFonts() {
  auto& c = Cache();
  if (!c.fonts) c.fonts = ParseFonts(Resources::Load("fonts"), Resources::DisplayName("fonts"));
  return *c.fonts;
}

const std::vector<SponsorEntry>& Catalogue::sponsors() {
  auto& c = Cache();
  if (!c.sponsors) c.sponsors = ParseSponsors(Resources::Load("sponsors"), Resources::DisplayName("sponsors"));
  return *c.sponsors;
}

// Nothing is read here; each list loads again when it is next asked for. References and pointers
// obtained from the accessors before this call are no longer valid, so callers must fetch them
// anew.
void Catalogue::Reload() { Cache() = Loaded{}; }

}  // namespace ovalon
