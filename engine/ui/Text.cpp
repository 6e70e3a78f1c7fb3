/*
 * Parses text into styled characters, measures them for layout and builds the glyph mesh, with an
 * optional outline beneath. Refresh compares the public fields with the last snapshot and raises
 * m_version on a difference; the const getters call it too, so its cache is mutable.
 * SettingsChanged then compares that version and the font's atlas generation with those of the
 * last mesh to decide on a rebuild. Layout works in pixels, and preferred sizes are converted back
 * to canvas units.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/GameObject.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

namespace ovalon {

namespace {
// In pixels, so that a tiny excess in the measured extent does not reject a font size.
constexpr float kFitTolerance = 0.5f;
// 14 units at scale 1.5 give 21 pixels. The lower limit keeps a very small scale from rounding the
// size to 0.
int PixelSize(int units, float scale) { return std::clamp(static_cast<int>(std::lround(units * scale)), 1, 1000); }
}  // namespace

Text::Text() {
  m_chars.reserve(64);
  m_parsedText.reserve(64);
}

Font* Text::activeFont() const { return font ? font.get() : Font::Default().get(); }

const Texture* Text::mainTexture() const {
  Font* f = activeFont();
  return f ? f->atlas().get() : Graphic::mainTexture();
}

// A field that affects the mesh must be copied here, or changing it will not raise m_version.
Text::Settings Text::Take() const {
  Settings s;
  s.font = activeFont();
  s.fontSize = fontSize;
  s.style = fontStyle;
  s.lineSpacing = lineSpacing;
  s.rich = supportRichText;
  s.alignment = alignment;
  s.h = horizontalOverflow;
  s.v = verticalOverflow;
  s.bestFit = resizeTextForBestFit;
  s.minSize = resizeTextMinSize;
  s.maxSize = resizeTextMaxSize;
  s.outline = outlineWidth;
  s.outlineColor = outlineColor;
  return s;
}

bool Text::Refresh() const {
  Settings s = Take();
  bool textChanged = m_parsedText != text;
  // Version 0 means nothing was parsed yet, so even an empty text with default settings goes
  // through once.
  if (!textChanged && s == m_settings && m_version != 0) return false;
  // Only the text and the rich-text flag affect parsing; other changes keep m_chars and just raise
  // the version.
  if (textChanged || s.rich != m_settings.rich || m_version == 0) {
    m_parsedText.assign(text);
    RichText::Parse(m_parsedText, s.rich, m_chars);
  }
  m_settings = s;
  ++m_version;
  return true;
}

const std::vector<StyledChar>& Text::styledCharacters() const {
  Refresh();
  return m_chars;
}

void Text::GetRuns(std::vector<TextRun>& out) const { RichText::Runs(styledCharacters(), out); }

float Text::Scale() const {
  Canvas* c = canvas();
  return c ? c->currentScaleFactor() : 1.0f;
}

// The size is a parameter so that best fit can try others than fontSize. The rectangle is scaled
// to pixels to match pixelSize.
TextLayoutSettings Text::Layout(int fontSizeUnits, float scale) const {
  TextLayoutSettings l;
  l.font = activeFont();
  l.pixelSize = PixelSize(fontSizeUnits, scale);
  l.style = fontStyle;
  l.lineSpacing = lineSpacing;
  l.alignment = alignment;
  l.horizontalOverflow = horizontalOverflow;
  l.verticalOverflow = verticalOverflow;
  if (RectTransform* rt = rectTransform()) {
    Rect r = rt->rect();
    l.width = r.width * scale;
    l.height = r.height * scale;
  }
  return l;
}

float Text::preferredWidth() const {
  Refresh();
  float scale = Scale();
  TextLayoutSettings l = Layout(fontSize, scale);
  // Measured at the real pixel size and divided back: 210 pixels at scale 1.5 are 140 units.
  return m_measure.Measure(m_chars, l, false).width / scale;
}

// With Wrap the result depends on the rectangle's current width, so the width has to be settled
// first.
float Text::preferredHeight() const {
  Refresh();
  float scale = Scale();
  TextLayoutSettings l = Layout(fontSize, scale);
  return m_measure.Measure(m_chars, l, horizontalOverflow == HorizontalWrapMode::Wrap).height / scale;
}

bool Text::SettingsChanged() {
  Refresh();
  Font* f = activeFont();
  uint32_t generation = f ? f->atlasGeneration() : 0;
  // The generation is checked as well, because a changed atlas calls for a new mesh even when the
  // text is the same.
  if (m_builtVersion == m_version && m_builtGeneration == generation) return false;
  return true;
}

void Text::OnPopulateMesh(std::vector<UIMeshVertex>& out, float scaleFactor) {
  Refresh();
  m_builtVersion = m_version;
  Font* f = activeFont();
  RectTransform* rt = rectTransform();
  if (!f || !rt) return;
  // Glyphs added below may grow the atlas; a change seen now or later rebuilds the mesh next frame.
  m_builtGeneration = f->atlasGeneration();
  int size = fontSize;
  if (resizeTextForBestFit) {
    // The largest size whose block fits the rectangle.
    int lo = std::max(1, resizeTextMinSize), hi = std::max(lo, resizeTextMaxSize);
    bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
    auto fits = [&](int units) {
      TextLayoutSettings l = Layout(units, scaleFactor);
      TextGenerator::Extent e = m_measure.Measure(m_chars, l, wrap);
      return e.width <= l.width + kFitTolerance && e.height <= l.height + kFitTolerance;
    };
    // The minimum stands when no size fits.
    size = lo;
    // Binary search, relying on the extent growing with the size. For 10 to 40 where 27 is the
    // largest that fits, it tries 25, 33, 29, 27 and 28, and keeps 27.
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      if (fits(mid)) {
        size = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  m_appliedFontSize = size;
  Rect r = rt->rect();
  // The buffer may already hold vertices; only those from here on belong to this text and get an
  // outline.
  const size_t from = out.size();
  m_generator.Populate(m_chars, Layout(size, scaleFactor), scaleFactor, {r.xMin(), r.yMin()}, out);
  if (outlineWidth > 0.0f && out.size() > from) AddOutline(out, from);
  // Comes after measuring and populating, so that glyphs they added to the atlas are included.
  f->ApplyAtlas();
}

void Text::AddOutline(std::vector<UIMeshVertex>& out, size_t from) {
  // One over the square root of 2, which makes the diagonal offsets as long as the straight ones:
  // a width of 2 moves about 1.41 along each axis.
  constexpr float kDiagonal = 0.70710678f;
  const Vector2 directions[] = {{1, 0},          {-1, 0},          {0, 1},          {0, -1},
                                {kDiagonal, kDiagonal}, {-kDiagonal, kDiagonal}, {kDiagonal, -kDiagonal},
                                {-kDiagonal, -kDiagonal}};
  constexpr size_t kCopies = sizeof(directions) / sizeof(directions[0]);
  // Copied aside first, because the resize may reallocate and the first outline copy overwrites
  // the glyphs' original place.
  m_glyphs.assign(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
  const size_t n = m_glyphs.size();
  out.resize(from + n * (kCopies + 1));
  for (size_t d = 0; d < kCopies; ++d) {
    const Vector2 offset = directions[d] * outlineWidth;
    // Each direction fills its own block of n vertices. With from = 0 and n = 6, the outline takes
    // 0 to 47 and the glyphs 48 to 53.
    UIMeshVertex* copy = out.data() + from + d * n;
    for (size_t i = 0; i < n; ++i) {
      UIMeshVertex v = m_glyphs[i];
      v.position = v.position + offset;
      // A coloured run's alpha carries over; the outline's own colour otherwise.
      const float alpha = v.useGraphicColor ? 1.0f : v.color.a;
      v.color = {outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a * alpha};
      // Otherwise the graphic's own colour would be used in place of the outline colour set above.
      v.useGraphicColor = false;
      copy[i] = v;
    }
  }
  // The glyphs go last so that they are drawn over their outline.
  std::copy(m_glyphs.begin(), m_glyphs.end(), out.begin() + static_cast<std::ptrdiff_t>(from + n * kCopies));
}

// The font stays null, so the label uses the default one, and `go` must not be null.
Text* AddLabel(GameObject* go, const char* text, int size, Color color, FontStyle style, TextAnchor alignment) {
  Text* t = go->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->fontStyle = style;
  t->color = color;
  t->alignment = alignment;
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  t->verticalOverflow = VerticalWrapMode::Overflow;
  t->raycastTarget = false;
  return t;
}

}  // namespace ovalon
