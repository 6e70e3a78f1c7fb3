/*
 * Turns marked-up UTF-8 into one styled record per code point, and those records into runs or back
 * into plain text. Parsing is a single pass with one index: a recognised tag only changes the open
 * styles, and anything else is decoded and stamped with the styles open at that moment. A tag that
 * is refused changes nothing and falls through to be read as ordinary characters.
 */
#include "engine/ui/RichText.h"

#include <cstdint>

namespace ovalon {

namespace {

struct NamedColor {
  std::string_view name;
  uint32_t rgb;
};
// Values are packed as 0xRRGGBB; ParseColor unpacks them and adds full alpha.
constexpr NamedColor kNamed[] = {
    {"aqua", 0x00ffff},   {"black", 0x000000},   {"blue", 0x0000ff},    {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},   {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080},   {"gray", 0x808080},    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},    {"olive", 0x808000},
    {"orange", 0xffa500}, {"purple", 0x800080},  {"red", 0xff0000},     {"silver", 0xc0c0c0},
    {"teal", 0x008080},   {"white", 0xffffff},   {"yellow", 0xffff00},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds ASCII letters only, so the result does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Decodes one UTF-8 character at text[i], advancing i.
char32_t Decode(std::string_view text, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  // The number of continuation bytes the lead byte announces; -1 for a byte that cannot start a
  // character.
  int n = (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
  if (n < 0) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte. For E2 82 AC that is 2, and adding six bits from each
  // following byte gives 0x82, then 0x20AC.
  char32_t cp = b0 & (n == 1 ? 0x1F : n == 2 ? 0x0F : 0x07);
  for (int k = 1; k <= n; ++k) {
    if (i + static_cast<size_t>(k) >= text.size() || (byte(i + static_cast<size_t>(k)) & 0xC0) != 0x80) {
      // Only the lead byte is given up when the sequence is cut short, so the next byte gets its
      // own reading: E2 41 becomes U+FFFD followed by A.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + static_cast<size_t>(k)) & 0x3F);
  }
  i += static_cast<size_t>(n) + 1;
  return cp;
}

void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Bold and italic need only a depth, but colours need a stack, because closing one must bring back
// the colour around it.
struct StyleStack {
  static constexpr int kMaxColors = 32;
  int bold = 0, italic = 0, colors = 0;
  Color color[kMaxColors];
};

// Tries to read a tag starting at text[i] == '<'; on success updates the stack and returns the index past '>'.
size_t ReadTag(std::string_view text, size_t i, StyleStack& s) {
  // The nearest > ends the tag and its text must match exactly apart from case, so "< b >" is not
  // a tag. 0 can stand for failure because a successful index is at least 2.
  size_t close = text.find('>', i + 1);
  if (close == std::string_view::npos) return 0;
  std::string_view tag = text.substr(i + 1, close - i - 1);
  auto done = [&] { return close + 1; };
  if (EqualsIgnoreCase(tag, "b")) {
    ++s.bold;
    return done();
  }
  if (EqualsIgnoreCase(tag, "/b")) {
    if (s.bold == 0) return 0;
    --s.bold;
    return done();
  }
  if (EqualsIgnoreCase(tag, "i")) {
    ++s.italic;
    return done();
  }
  if (EqualsIgnoreCase(tag, "/i")) {
    if (s.italic == 0) return 0;
    --s.italic;
    return done();
  }
  if (EqualsIgnoreCase(tag, "/color")) {
    if (s.colors == 0) return 0;
    --s.colors;
    return done();
  }
  if (tag.size() > 6 && EqualsIgnoreCase(tag.substr(0, 6), "color=")) {
    std::string_view value = tag.substr(6);
    // Quotes come off only as a matching pair. The length check keeps a lone quote from counting
    // as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    Color c;
    // A colour nested past the stack's limit is refused like a bad one and stays in the text.
    if (!RichText::ParseColor(value, c) || s.colors == StyleStack::kMaxColors) return 0;
    s.color[s.colors++] = c;
    return done();
  }
  return 0;
}

}  // namespace

// Leaves out untouched when it returns false.
bool RichText::ParseColor(std::string_view v, Color& out) {
  if (!v.empty() && v[0] == '#') {
    // Six or eight digits plus the hash. With six, alpha keeps its preset 255.
    if (v.size() != 7 && v.size() != 9) return false;
    int ch[4] = {255, 255, 255, 255};
    // Each step reads one pair of digits: in "#ff000080" the step k = 6 reads "80" into ch[3], an
    // alpha of 128 / 255.
    for (size_t k = 0; k + 1 < v.size(); k += 2) {
      int hi = HexDigit(v[k + 1]), lo = k + 2 < v.size() ? HexDigit(v[k + 2]) : -1;
      if (hi < 0 || lo < 0) return false;
      ch[k / 2] = hi * 16 + lo;
    }
    out = Color(ch[0] / 255.0f, ch[1] / 255.0f, ch[2] / 255.0f, ch[3] / 255.0f);
    return true;
  }
  for (const NamedColor& n : kNamed) {
    if (EqualsIgnoreCase(v, n.name)) {
      out = Color(((n.rgb >> 16) & 0xFF) / 255.0f, ((n.rgb >> 8) & 0xFF) / 255.0f, (n.rgb & 0xFF) / 255.0f, 1.0f);
      return true;
    }
  }
  return false;
}

void RichText::Parse(std::string_view text, bool richText, std::vector<StyledChar>& out) {
  out.clear();
  StyleStack s;
  size_t i = 0;
  while (i < text.size()) {
    if (richText && text[i] == '<') {
      // A result of 0 lets the < be decoded below as a character. Either way the index advances,
      // so the loop ends.
      if (size_t next = ReadTag(text, i, s)) {
        i = next;
        continue;
      }
    }
    StyledChar c;
    c.codepoint = Decode(text, i);
    c.bold = s.bold > 0;
    c.italic = s.italic > 0;
    c.hasColor = s.colors > 0;
    if (c.hasColor) c.color = s.color[s.colors - 1];
    out.push_back(c);
  }
}

void RichText::Runs(const std::vector<StyledChar>& chars, std::vector<TextRun>& out) {
  out.clear();
  for (size_t i = 0; i < chars.size(); ++i) {
    const StyledChar& c = chars[i];
    if (!out.empty()) {
      TextRun& r = out.back();
      // Colours are compared only when both characters have one; otherwise the field has no
      // meaning.
      if (r.bold == c.bold && r.italic == c.italic && r.hasColor == c.hasColor && (!c.hasColor || r.color == c.color)) {
        ++r.length;
        continue;
      }
    }
    TextRun r;
    r.start = static_cast<int>(i);
    r.length = 1;
    r.bold = c.bold;
    r.italic = c.italic;
    r.hasColor = c.hasColor;
    r.color = c.hasColor ? c.color : Color{};
    out.push_back(r);
  }
}

std::string RichText::StripTags(std::string_view text) {
  std::vector<StyledChar> chars;
  Parse(text, true, chars);
  std::string out;
  // Room for the usual case. Each malformed byte comes back as the three bytes of U+FFFD, so the
  // result can outgrow this.
  out.reserve(text.size());
  for (const StyledChar& c : chars) Encode(c.codepoint, out);
  return out;
}

}  // namespace ovalon
