#pragma once
// Lays out styled characters into lines and glyph quads, in pixels (the text's font size times its
// canvas's scale factor), for Text.
//
// Lines break at '\n' and, when wrapping, before the word that would pass the width (a word wider than the
// whole width breaks where it must). Line widths leave out trailing spaces. The first baseline sits the
// font's ascender below the top; each next one lineHeight * lineSpacing below it; the block's height is
// ascender - descender + (lines - 1) * lineHeight * lineSpacing. Vertical truncation drops the lines whose
// bottom would pass the rectangle's bottom.
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace ovalon {

class Font;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

struct TextLayoutSettings {
  Font* font = nullptr;
  int pixelSize = 14;
  FontStyle style = FontStyle::Normal;
  float lineSpacing = 1.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float width = 0, height = 0;  // the rectangle, pixels
};

class TextGenerator {
 public:
  TextGenerator();

  // The size of the laid-out block, pixels (width: the widest line).
  struct Extent {
    float width = 0, height = 0;
    int lines = 0;
  };
  Extent Measure(const std::vector<StyledChar>& chars, const TextLayoutSettings& s, bool wrap);

  // Appends glyph quads to `out`. Quad positions are pixels relative to the rectangle's bottom-left corner,
  // divided by `unitsScale` (pixels per canvas unit); atlas coordinates from the font.
  void Populate(const std::vector<StyledChar>& chars, const TextLayoutSettings& s, float unitsScale, Vector2 rectMin,
                std::vector<UIMeshVertex>& out);

  int lineCount() const { return static_cast<int>(m_lines.size()); }

 private:
  struct Line {
    int start = 0, end = 0;  // characters [start, end), the newline or break space excluded
    float width = 0;
  };
  void BreakLines(const std::vector<StyledChar>& chars, const TextLayoutSettings& s, bool wrap);
  bool Bold(const StyledChar& c, const TextLayoutSettings& s) const;
  bool Italic(const StyledChar& c, const TextLayoutSettings& s) const;

  std::vector<float> m_advances;
  std::vector<Line> m_lines;
};

}  // namespace ovalon
