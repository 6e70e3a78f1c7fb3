/*
 * Turns styled characters into lines, and the lines into textured triangles. Measuring and
 * populating both begin with BreakLines, which overwrites the shared advance and line vectors, so
 * a later layout replaces an earlier one. Populate then chooses the lines that fit, aligns the
 * block in its rectangle and appends six vertices per visible glyph. All layout is done in pixels,
 * and only the final vertex positions are divided by the units scale.
 */
#include "engine/ui/TextGenerator.h"

#include <cmath>

#include "engine/render/Texture2D.h"
#include "engine/ui/Font.h"

namespace ovalon {

namespace {
// Sideways shift per pixel of height above the baseline: a glyph top 10 pixels up moves 2 pixels
// right.
constexpr float kItalicSlant = 0.2f;
constexpr float kFitTolerance = 0.5f;  // pixels
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }
// Line breaks and the carriage return of Windows-style line ends take no room and draw no glyph.
bool IsLineControl(char32_t c) { return c == U'\n' || c == U'\r'; }
}  // namespace

TextGenerator::TextGenerator() {
  m_advances.reserve(256);
  m_lines.reserve(16);
}

bool TextGenerator::Bold(const StyledChar& c, const TextLayoutSettings& s) const {
  return c.bold || s.style == FontStyle::Bold || s.style == FontStyle::BoldAndItalic;
}
bool TextGenerator::Italic(const StyledChar& c, const TextLayoutSettings& s) const {
  return c.italic || s.style == FontStyle::Italic || s.style == FontStyle::BoldAndItalic;
}

void TextGenerator::BreakLines(const std::vector<StyledChar>& chars, const TextLayoutSettings& s, bool wrap) {
  const int n = static_cast<int>(chars.size());
  // Advances are stored for every character first, because the breaking loop sums them again when
  // it carries a word over to the next line.
  m_advances.resize(chars.size());
  for (int i = 0; i < n; ++i) {
    const StyledChar& c = chars[static_cast<size_t>(i)];
    m_advances[static_cast<size_t>(i)] =
        IsLineControl(c.codepoint) ? 0.0f : s.font->GetAdvance(c.codepoint, s.pixelSize, Bold(c, s));
  }
  auto trimmedWidth = [&](int start, int end) {
    while (end > start && IsSpace(chars[static_cast<size_t>(end) - 1].codepoint)) --end;
    float w = 0;
    for (int k = start; k < end; ++k) w += m_advances[static_cast<size_t>(k)];
    return w;
  };
  m_lines.clear();
  // Empty input gives no lines at all, whereas a lone "\n" gives two empty ones, since the text
  // after the last newline is pushed even when it is empty.
  if (n == 0) return;
  int start = 0, lastSpace = -1;
  float width = 0;
  for (int i = 0; i < n; ++i) {
    char32_t cp = chars[static_cast<size_t>(i)].codepoint;
    if (cp == U'\n') {
      m_lines.push_back({start, i, trimmedWidth(start, i)});
      start = i + 1;
      width = 0;
      lastSpace = -1;
      continue;
    }
    float adv = m_advances[static_cast<size_t>(i)];
    // The i > start test leaves at least one character on each wrapped line, however narrow the
    // rectangle is. Spaces never cause a break but hang past the edge, and the 0.001 absorbs float
    // error in the summed advances.
    if (wrap && i > start && !IsSpace(cp) && width + adv > s.width + 0.001f) {
      // With 10-pixel characters and a width of 50, "abc defg" overflows at 'e': the line [0, 3)
      // is pushed, the space belongs to neither line, and the width restarts at 10 for the 'd'
      // already passed.
      if (lastSpace >= start) {
        m_lines.push_back({start, lastSpace, trimmedWidth(start, lastSpace)});
        start = lastSpace + 1;
        width = 0;
        for (int k = start; k < i; ++k) width += m_advances[static_cast<size_t>(k)];
      } else {
        m_lines.push_back({start, i, trimmedWidth(start, i)});
        start = i;
        width = 0;
      }
      lastSpace = -1;
    }
    if (IsSpace(cp)) lastSpace = i;
    width += adv;
  }
  m_lines.push_back({start, n, trimmedWidth(start, n)});
}

TextGenerator::Extent TextGenerator::Measure(const std::vector<StyledChar>& chars, const TextLayoutSettings& s, bool wrap) {
  Extent e;
  if (!s.font) return e;
  BreakLines(chars, s, wrap);
  e.lines = static_cast<int>(m_lines.size());
  for (const Line& l : m_lines) e.width = std::max(e.width, l.width);
  if (e.lines > 0) {
    const Font::Metrics& m = s.font->GetMetrics(s.pixelSize);
    // With ascender 12, descender -3, lineHeight 18 and spacing 1, two lines measure 15 + 18 = 33
    // pixels.
    e.height = m.ascender - m.descender + static_cast<float>(e.lines - 1) * m.lineHeight * s.lineSpacing;
  }
  return e;
}

void TextGenerator::Populate(const std::vector<StyledChar>& chars, const TextLayoutSettings& s, float unitsScale,
                             Vector2 rectMin, std::vector<UIMeshVertex>& out) {
  if (!s.font || chars.empty()) {
    m_lines.clear();
    return;
  }
  BreakLines(chars, s, s.horizontalOverflow == HorizontalWrapMode::Wrap);
  const Font::Metrics m = s.font->GetMetrics(s.pixelSize);
  const float lh = m.lineHeight * s.lineSpacing;
  int shown = static_cast<int>(m_lines.size());
  if (s.verticalOverflow == VerticalWrapMode::Truncate) {
    // Counts lines from the top while the block still fits: with the metrics 12, -3 and 18 and a
    // height of 40, two lines need 33 and stay, a third would need 51.
    shown = 0;
    while (shown < static_cast<int>(m_lines.size()) &&
           m.ascender - m.descender + static_cast<float>(shown) * lh <= s.height + kFitTolerance)
      ++shown;
  }
  if (shown == 0) return;
  const float blockHeight = m.ascender - m.descender + static_cast<float>(shown - 1) * lh;
  // Relies on TextAnchor listing its values row by row, three to a row: MiddleRight is 5, which
  // gives row 1 and column 2.
  const int row = static_cast<int>(s.alignment) / 3, col = static_cast<int>(s.alignment) % 3;
  // y grows upward from the rectangle's bottom, so a 33-pixel block in a height of 53 has its top
  // at 53, 43 or 33.
  float top = row == 0 ? s.height : row == 1 ? s.height - (s.height - blockHeight) * 0.5f : blockHeight;
  const float inv = 1.0f / unitsScale;
  auto toLocal = [&](float x, float y) { return Vector2{x * inv + rectMin.x, y * inv + rectMin.y}; };

  for (int li = 0; li < shown; ++li) {
    const Line& line = m_lines[static_cast<size_t>(li)];
    // Each baseline is rounded from the exact position, not from the previous rounded one, so the
    // error does not build up over the lines.
    float baseline = std::round(top - m.ascender - static_cast<float>(li) * lh);
    float x0 = col == 0 ? 0.0f : col == 1 ? (s.width - line.width) * 0.5f : s.width - line.width;
    float pen = std::round(x0);
    for (int i = line.start; i < line.end; ++i) {
      const StyledChar& c = chars[static_cast<size_t>(i)];
      if (IsLineControl(c.codepoint)) continue;  // a "\r" of a "\r\n" line end draws nothing
      const bool bold = Bold(c, s);
      const Font::Glyph g = s.font->GetGlyph(c.codepoint, s.pixelSize, bold);  // a copy: the atlas may be rebuilt
      if (g.width > 0 && g.height > 0) {
        // Read after GetGlyph, because the texture coordinates must be divided by the size the
        // atlas has once the glyph is in it.
        const float aw = static_cast<float>(s.font->atlas()->width()), ah = static_cast<float>(s.font->atlas()->height());
        // Only the drawn position is rounded; pen keeps its fraction, so fractional advances add
        // up correctly.
        float left = std::round(pen) + static_cast<float>(g.left);
        float gtop = baseline + static_cast<float>(g.top);
        float bottom = gtop - static_cast<float>(g.height);
        float right = left + static_cast<float>(g.width);
        float slantTop = 0, slantBottom = 0;
        if (Italic(c, s)) {
          // The shear is zero on the baseline, so parts below it lean left and the advance is
          // unaffected.
          slantTop = (gtop - baseline) * kItalicSlant;
          slantBottom = (bottom - baseline) * kItalicSlant;
        }
        Vector2 uv0{static_cast<float>(g.atlasX) / aw, static_cast<float>(g.atlasY) / ah};
        Vector2 uv1{static_cast<float>(g.atlasX + g.width) / aw, static_cast<float>(g.atlasY + g.height) / ah};
        UIMeshVertex v[4];
        v[0].position = toLocal(left + slantBottom, bottom);
        v[0].uv = {uv0.x, uv0.y};
        v[1].position = toLocal(left + slantTop, gtop);
        v[1].uv = {uv0.x, uv1.y};
        v[2].position = toLocal(right + slantTop, gtop);
        v[2].uv = {uv1.x, uv1.y};
        v[3].position = toLocal(right + slantBottom, bottom);
        v[3].uv = {uv1.x, uv0.y};
        for (UIMeshVertex& q : v) {
          // Glyphs without a colour of their own are only flagged here; UISystem::BuildDrawList
          // puts in the graphic's colour, which keeps it out of the mesh.
          q.useGraphicColor = !c.hasColor;
          q.color = c.hasColor ? c.color : Color::white();
        }
        out.push_back(v[0]);
        out.push_back(v[1]);
        out.push_back(v[2]);
        out.push_back(v[2]);
        out.push_back(v[3]);
        out.push_back(v[0]);
      }
      // Glyphs without a bitmap, such as spaces, add no quad but still move the pen.
      pen += g.advance;
    }
  }
}

}  // namespace ovalon
