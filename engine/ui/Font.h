#pragma once
// A font family for UI text, rasterised with FreeType from font files on disk (the DejaVu faces of the
// fonts-dejavu-core package by default), into one glyph atlas texture shared by every text in that font.
//
// Glyphs are rendered on first use at the pixel size a text needs (its font size times its canvas's scale
// factor) and kept. The atlas stores white with coverage in alpha, so vertex colours tint it. When the
// atlas grows or is rebuilt, atlasGeneration() changes and texts rebuild their meshes. A family without a
// bold face makes bold by thickening the regular outlines.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ovalon {

class Texture2D;

class Font {
 public:
  struct Glyph {
    float advance = 0;     // pixels to the next pen position
    int left = 0, top = 0;  // bitmap offset from the pen position on the baseline (top is up)
    int width = 0, height = 0;
    int atlasX = 0, atlasY = 0;  // bottom-left texel of the bitmap in the atlas
  };
  struct Metrics {
    float ascender = 0;   // pixels above the baseline
    float descender = 0;  // pixels below it (negative)
    float lineHeight = 0;  // baseline to baseline
  };

  // Null when the regular face cannot be opened. An empty or unreadable bold path synthesises bold.
  static std::shared_ptr<Font> Load(const std::string& regularPath, const std::string& boldPath = "");
  // DejaVu Sans with DejaVu Sans Bold, loaded once.
  static const std::shared_ptr<Font>& Default();
  // The folder the system fonts are read from (/usr/share/fonts/truetype/dejavu by default).
  static void SetFontDirectory(std::string directory);
  static std::string FontPath(std::string_view fileName);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return m_name; }
  const Glyph& GetGlyph(char32_t codepoint, int pixelSize, bool bold);
  // The advance alone (no rendering), for measuring at many sizes.
  float GetAdvance(char32_t codepoint, int pixelSize, bool bold);
  const Metrics& GetMetrics(int pixelSize);

  const std::shared_ptr<Texture2D>& atlas() const { return m_atlas; }
  uint32_t atlasGeneration() const { return m_generation; }
  // Publishes newly rendered glyphs to the atlas texture (texts call this after building their meshes).
  void ApplyAtlas();

 private:
  struct Faces;
  Font();
  bool Pack(int w, int h, int& x, int& y);
  void Grow();

  std::string m_name;
  std::unique_ptr<Faces> m_faces;
  std::shared_ptr<Texture2D> m_atlas;
  std::unordered_map<uint64_t, Glyph> m_glyphs;
  std::unordered_map<uint64_t, float> m_advances;
  std::unordered_map<int, Metrics> m_metrics;
  int m_shelfX = 0, m_shelfY = 0, m_shelfHeight = 0;
  uint32_t m_generation = 1;
  bool m_atlasDirty = false;
};

}  // namespace ovalon
