/*
 * Edits the CPU pixels of a texture by single texel, whole image, fill or copy from a render
 * texture. None of these writers raises the version, so a run of edits ends with one Apply().
 * Input that does not fit is dropped or clipped, not wrapped.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/RenderTexture.h"

namespace ovalon {

Texture2D::Texture2D(int width, int height) : Texture(width, height, TextureWrapMode::Repeat) {}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  m_pixels[static_cast<size_t>(y) * m_width + x] = c;
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
  if (pixels.size() != m_pixels.size()) return false;
  std::copy(pixels.begin(), pixels.end(), m_pixels.begin());
  return true;
}

void Texture2D::Fill(Color32 c) { std::fill(m_pixels.begin(), m_pixels.end(), c); }

void Texture2D::Reinitialize(int width, int height) { Allocate(width, height); }

void Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
  // Does nothing when no render texture is active.
  if (RenderTexture::active) ReadPixels(*RenderTexture::active, source, destX, destY);
}

void Texture2D::ReadPixels(const RenderTexture& from, const Rect& source, int destX, int destY) {
  int sx = static_cast<int>(std::lround(source.x)), sy = static_cast<int>(std::lround(source.y));
  int w = static_cast<int>(std::lround(source.width)), h = static_cast<int>(std::lround(source.height));
  // Clip against the source image, then against this texture.
  if (sx < 0) { destX -= sx; w += sx; sx = 0; }
  if (sy < 0) { destY -= sy; h += sy; sy = 0; }
  // A negative destination moves the source start instead: destX = -3 with w = 10 becomes sx + 3,
  // w = 7, destX = 0.
  if (destX < 0) { sx -= destX; w += destX; destX = 0; }
  if (destY < 0) { sy -= destY; h += destY; destY = 0; }
  // A start beyond an image's far edge makes the remaining width or height negative, which the
  // test below turns into no copy.
  w = std::min({w, from.width() - sx, m_width - destX});
  h = std::min({h, from.height() - sy, m_height - destY});
  if (w <= 0 || h <= 0) return;
  for (int row = 0; row < h; ++row) {
    const Color32* src = from.data() + static_cast<size_t>(sy + row) * from.width() + sx;
    // Copied row by row because the two images can differ in width, and so in the distance between
    // rows.
    std::memcpy(&m_pixels[static_cast<size_t>(destY + row) * m_width + destX], src, sizeof(Color32) * w);
  }
}

namespace {
std::shared_ptr<Texture2D> MakePlain(Color32 c, const char* name) {
  auto t = std::make_shared<Texture2D>(4, 4);
  t->Fill(c);
  t->SetName(name);
  t->Apply();
  return t;
}
}  // namespace

const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
  // Built on the first call and shared by every caller, so drawing into it would change it for all
  // of them.
  static const std::shared_ptr<Texture2D> t = MakePlain({255, 255, 255, 255}, "white");
  return t;
}

const std::shared_ptr<Texture2D>& Texture2D::blackTexture() {
  static const std::shared_ptr<Texture2D> t = MakePlain({0, 0, 0, 255}, "black");
  return t;
}

}  // namespace ovalon
