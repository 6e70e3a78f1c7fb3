/*
 * Rasterises glyphs with FreeType and packs them into one atlas texture. GetGlyph answers from its
 * cache or picks a face through Faces::Use, renders the character, asks Pack for a place and
 * copies the coverage in; ApplyAtlas later publishes the changes. GetAdvance and GetMetrics use
 * the same faces without drawing. Growing or emptying the atlas raises m_generation, after which
 * texture coordinates computed earlier no longer hold.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

namespace ovalon {

namespace {

constexpr int kAtlasWidth = 512;
constexpr int kAtlasStartHeight = 256;
constexpr int kAtlasMaxHeight = 4096;
constexpr int kPadding = 1;

// Initialised on first use and kept for the life of the process. A failure is remembered as null,
// and every Load then returns null.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

std::string& FontDirectory() {
  static std::string dir = "/usr/share/fonts/truetype/dejavu";
  return dir;
}

// Packs the code point into the low 32 bits, bold into bit 32 and the size above it, so no two
// combinations collide. 'A' (0x41) at size 16 in bold gives 0x2100000041.
uint64_t GlyphKey(char32_t cp, int size, bool bold) {
  return (static_cast<uint64_t>(size) << 33) | (static_cast<uint64_t>(bold) << 32) | static_cast<uint64_t>(cp);
}

}  // namespace

// Owns the FreeType faces and remembers the pixel size last set on each, so the size is set again
// only when it changes. A null bold face is valid and leads to synthetic bold.
struct Font::Faces {
  FT_Face regular = nullptr;
  FT_Face bold = nullptr;
  int size[2] = {0, 0};
  ~Faces() {
    if (bold) FT_Done_Face(bold);
    if (regular) FT_Done_Face(regular);
  }
  // The face for a style at a pixel size; synthetic tells the caller to embolden the regular outlines.
  FT_Face Use(int pixelSize, bool wantBold, bool& synthetic) {
    int i = wantBold && bold ? 1 : 0;
    synthetic = wantBold && !bold;
    FT_Face f = i ? bold : regular;
    if (size[i] != pixelSize) {
      FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize));
      size[i] = pixelSize;
    }
    return f;
  }
};

Font::Font() : m_faces(std::make_unique<Faces>()) {}
Font::~Font() = default;

// Has to be called before the first Default(), which keeps the result of its single load, even a
// null one.
void Font::SetFontDirectory(std::string directory) { FontDirectory() = std::move(directory); }
std::string Font::FontPath(std::string_view fileName) { return FontDirectory() + "/" + std::string(fileName); }

std::shared_ptr<Font> Font::Load(const std::string& regularPath, const std::string& boldPath) {
  FT_Library lib = Library();
  if (!lib) return nullptr;
  std::shared_ptr<Font> font(new Font());
  if (FT_New_Face(lib, regularPath.c_str(), 0, &font->m_faces->regular) != 0) {
    // Null makes ~Faces skip this face when the half-built font is dropped on return.
    font->m_faces->regular = nullptr;
    Log::Warning("Font: cannot open " + regularPath);
    return nullptr;
  }
  if (!boldPath.empty() && FT_New_Face(lib, boldPath.c_str(), 0, &font->m_faces->bold) != 0)
    font->m_faces->bold = nullptr;
  FT_Face f = font->m_faces->regular;
  font->m_name = f->family_name ? f->family_name : regularPath;
  font->m_atlas = std::make_shared<Texture2D>(kAtlasWidth, kAtlasStartHeight);
  font->m_atlas->SetName("Font Atlas " + font->m_name);
  font->m_atlas->SetWrapMode(TextureWrapMode::Clamp);
  font->m_atlas->SetFilterMode(FilterMode::Bilinear);
  font->m_atlas->Apply();
  font->m_glyphs.reserve(512);
  font->m_advances.reserve(512);
  return font;
}

const std::shared_ptr<Font>& Font::Default() {
  static std::shared_ptr<Font> font = Load(FontPath("DejaVuSans.ttf"), FontPath("DejaVuSans-Bold.ttf"));
  return font;
}

const Font::Metrics& Font::GetMetrics(int pixelSize) {
  auto it = m_metrics.find(pixelSize);
  if (it != m_metrics.end()) return it->second;
  bool synthetic = false;
  FT_Face f = m_faces->Use(pixelSize, false, synthetic);
  Metrics m;
  // FreeType reports these in 1/64 pixel, so 1216 becomes 19 pixels.
  m.ascender = static_cast<float>(f->size->metrics.ascender) / 64.0f;
  m.descender = static_cast<float>(f->size->metrics.descender) / 64.0f;
  m.lineHeight = static_cast<float>(f->size->metrics.height) / 64.0f;
  return m_metrics.emplace(pixelSize, m).first->second;
}

// Prefers the advance of a rendered glyph, then the measured ones. These do not depend on the
// atlas, so they survive when Pack empties it. A character that fails to load is stored with
// advance 0.
float Font::GetAdvance(char32_t codepoint, int pixelSize, bool bold) {
  uint64_t key = GlyphKey(codepoint, pixelSize, bold);
  if (auto g = m_glyphs.find(key); g != m_glyphs.end()) return g->second.advance;
  if (auto a = m_advances.find(key); a != m_advances.end()) return a->second;
  bool synthetic = false;
  FT_Face f = m_faces->Use(pixelSize, bold, synthetic);
  float advance = 0;
  if (FT_Load_Char(f, codepoint, FT_LOAD_DEFAULT) == 0) {
    advance = static_cast<float>(f->glyph->advance.x) / 64.0f;
    // The same widening GetGlyph applies to outlines, 2 pixels at size 48, so measured and drawn
    // text agree.
    if (synthetic) advance += static_cast<float>(pixelSize) / 24.0f;
  }
  m_advances.emplace(key, advance);
  return advance;
}

// The returned reference lasts until Pack empties a full atlas, which a later GetGlyph can
// trigger. Failures are cached as an empty glyph and not tried again.
const Font::Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize, bool bold) {
  uint64_t key = GlyphKey(codepoint, pixelSize, bold);
  if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return it->second;
  Glyph g;
  bool synthetic = false;
  FT_Face f = m_faces->Use(pixelSize, bold, synthetic);
  if (FT_Load_Char(f, codepoint, FT_LOAD_DEFAULT) == 0) {
    FT_GlyphSlot slot = f->glyph;
    g.advance = static_cast<float>(slot->advance.x) / 64.0f;
    if (synthetic && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // Strength is in 1/64 pixel: size 48 gives 128, or 2 pixels. It has to come before
      // rendering, which replaces the outline with a bitmap.
      FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(pixelSize * 64 / 24));
      g.advance += static_cast<float>(pixelSize) / 24.0f;
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(bm.width);
      g.height = static_cast<int>(bm.rows);
      if (g.width > 0 && g.height > 0) {
        int x = 0, y = 0;
        if (!Pack(g.width, g.height, x, y)) {
          g.width = g.height = 0;  // larger than the whole atlas: drawn as nothing
        } else {
          g.atlasX = x;
          g.atlasY = y;
          // Fetched only after Pack, which may have resized the atlas.
          Color32* px = m_atlas->mutableData();
          const int aw = m_atlas->width();
          for (int r = 0; r < g.height; ++r) {
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
            // Bitmap rows run from the top down but atlas rows from the bottom up. For a glyph 10
            // high at y = 1, source row 0 lands in row 10 and source row 9 in row 1.
            Color32* dst = px + static_cast<size_t>(y + g.height - 1 - r) * aw + x;
            for (int c = 0; c < g.width; ++c) dst[c] = Color32{255, 255, 255, src[c]};
          }
          m_atlasDirty = true;
        }
      }
    }
  }
  return m_glyphs.emplace(key, g).first->second;
}

// Fills shelves from left to right, each as high as its tallest glyph. In an empty atlas a 20x30
// glyph goes to (1, 1) and a 10x12 one to (22, 1), and the next shelf starts at row 31. The
// padding keeps bilinear sampling from picking up a neighbour.
bool Font::Pack(int w, int h, int& x, int& y) {
  const int pw = w + kPadding, ph = h + kPadding;
  // This check also guarantees that the loop ends, since whatever passes it fits an emptied atlas
  // of full height.
  if (pw > kAtlasWidth || ph > kAtlasMaxHeight) return false;
  for (;;) {
    if (m_shelfX + pw > kAtlasWidth) {  // next shelf
      m_shelfY += m_shelfHeight;
      m_shelfX = 0;
      m_shelfHeight = 0;
    }
    if (m_shelfY + ph <= m_atlas->height()) break;
    if (m_atlas->height() < kAtlasMaxHeight) {
      Grow();
      continue;
    }
    // Full: start again from an empty atlas; every text rebuilds with the glyphs it needs.
    m_glyphs.clear();
    m_atlas->Fill(Color32{0, 0, 0, 0});
    m_shelfX = m_shelfY = m_shelfHeight = 0;
    ++m_generation;
    m_atlasDirty = true;
  }
  x = m_shelfX + kPadding;
  y = m_shelfY + kPadding;
  m_shelfX += pw;
  m_shelfHeight = std::max(m_shelfHeight, ph);
  return true;
}

// Only the height doubles, so rows keep their length and one copy puts every texel back at its old
// x and y. Cached glyph positions stay right, but row 128 moves from 0.5 to 0.25 when 256 rows
// become 512.
void Font::Grow() {
  const int w = m_atlas->width(), h = m_atlas->height();
  std::vector<Color32> old = m_atlas->GetPixels32();
  m_atlas->Reinitialize(w, h * 2);
  std::memcpy(m_atlas->mutableData(), old.data(), old.size() * sizeof(Color32));
  ++m_generation;  // normalised texture coordinates changed
  m_atlasDirty = true;
}

// The flag lets one upload cover all the glyphs rendered since the last call.
void Font::ApplyAtlas() {
  if (!m_atlasDirty) return;
  m_atlasDirty = false;
  m_atlas->Apply();
}

}  // namespace ovalon
