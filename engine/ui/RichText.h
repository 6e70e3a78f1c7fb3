#pragma once
// Rich-text markup of UI texts: <b>bold</b>, <i>italic</i>, <color=#RRGGBB>, <color=#RRGGBBAA> or
// <color=name> (aqua, black, blue, brown, cyan, darkblue, fuchsia, green, grey, gray, lightblue, lime,
// magenta, maroon, navy, olive, orange, purple, red, silver, teal, white, yellow) ... </color>.
// Tags nest; a closing tag ends the innermost open tag of its kind. Anything that is not a well-formed tag
// (an unknown name, a bad colour, a closing tag with nothing open) stays in the text as written.
// Text is UTF-8; malformed bytes read as U+FFFD.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace ovalon {

struct StyledChar {
  char32_t codepoint = 0;
  bool bold = false;
  bool italic = false;
  bool hasColor = false;  // false: the text's own colour
  Color color;
};

// A run of characters with one style.
struct TextRun {
  int start = 0;  // index into the visible characters
  int length = 0;
  bool bold = false;
  bool italic = false;
  bool hasColor = false;
  Color color;
};

namespace RichText {
// The visible characters with their styles (out is cleared). Without richText, tags are plain text.
void Parse(std::string_view text, bool richText, std::vector<StyledChar>& out);
// Consecutive characters of equal style as runs (out is cleared).
void Runs(const std::vector<StyledChar>& chars, std::vector<TextRun>& out);
// The text without its tags, as UTF-8.
std::string StripTags(std::string_view text);
// A colour by name ("red") or hex ("#ff0000", "#ff000080"); false when it is neither.
bool ParseColor(std::string_view value, Color& out);
}  // namespace RichText

}  // namespace ovalon
