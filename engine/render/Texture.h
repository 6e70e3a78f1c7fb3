#pragma once
// Textures: 8-bit RGBA pixels, row 0 at the bottom (like GL textures), x to the right.
// Texture2D and RenderTexture share this base, so a material can sample either.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace ovalon {

enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear };

class Texture {
 public:
  virtual ~Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return m_width; }
  int height() const { return m_height; }
  const std::string& name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  TextureWrapMode wrapMode() const { return m_wrapMode; }
  void SetWrapMode(TextureWrapMode mode) { m_wrapMode = mode; }
  FilterMode filterMode() const { return m_filterMode; }
  void SetFilterMode(FilterMode mode) { m_filterMode = mode; }

  // Texel (x, y), y = 0 is the bottom row; coordinates outside the texture follow the wrap mode.
  Color32 GetPixel32(int x, int y) const;
  Color GetPixel(int x, int y) const { return Color::FromColor32(GetPixel32(x, y)); }
  // Filtered sample at normalised coordinates (u, v) with this texture's wrap and filter modes.
  Color32 Sample(float u, float v) const;
  Color GetPixelBilinear(float u, float v) const;

  // width * height texels, bottom row first.
  const Color32* data() const { return m_pixels.data(); }
  Color32* mutableData() { return m_pixels.data(); }
  // Changes whenever the contents change in a way the window's GPU copy must follow (Apply for a Texture2D,
  // every render or copy into a RenderTexture).
  uint64_t version() const { return m_version; }
  void MarkChanged() { ++m_version; }

 protected:
  Texture(int width, int height, TextureWrapMode wrap);
  void Allocate(int width, int height);

  int m_width = 0;
  int m_height = 0;
  std::string m_name;
  TextureWrapMode m_wrapMode;
  FilterMode m_filterMode = FilterMode::Bilinear;
  std::vector<Color32> m_pixels;
  uint64_t m_version = 1;
};

}  // namespace ovalon
