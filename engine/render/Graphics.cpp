/*
 * Draws full-target passes with the shared rasterizer and copies texel regions between textures on
 * the CPU. A blit picks its target, then runs one begin, draw and end sequence; a copy clips its
 * rectangle first and then moves whole rows.
 */
#include "engine/render/Graphics.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Material.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderTexture.h"

namespace ovalon {

void Graphics::Blit(const Texture& source, RenderTexture* dest, const Material* material) {
  if (!dest) dest = RenderTexture::active;
  // A target cannot be its own source, as the pass would read pixels it is overwriting.
  if (!dest || dest == &source) return;
  static const Material copy("Hidden/BlitCopy");
  Rasterizer& r = Rasterizer::Shared();
  r.Begin(*dest, Matrix4x4::identity(), Matrix4x4::identity(), Vector3::zero());
  r.DrawFullscreen(material ? *material : copy, &source);
  r.End();
}

bool Graphics::CopyTexture(const Texture& source, Texture& dest) {
  if (source.width() != dest.width() || source.height() != dest.height()) return false;
  CopyTexture(source, 0, 0, source.width(), source.height(), dest, 0, 0);
  return true;
}

void Graphics::CopyTexture(const Texture& source, int srcX, int srcY, int width, int height, Texture& dest, int dstX,
                           int dstY) {
  // Cutting the left or bottom edge moves both origins by the same amount, so texels keep their
  // partners: srcX -2 with width 10 and dstX 0 becomes srcX 0, width 8, dstX 2.
  if (srcX < 0) { dstX -= srcX; width += srcX; srcX = 0; }
  if (srcY < 0) { dstY -= srcY; height += srcY; srcY = 0; }
  if (dstX < 0) { srcX -= dstX; width += dstX; dstX = 0; }
  if (dstY < 0) { srcY -= dstY; height += dstY; dstY = 0; }
  // Runs after the origins are fixed, since the room left in each texture is measured from them.
  width = std::min({width, source.width() - srcX, dest.width() - dstX});
  height = std::min({height, source.height() - srcY, dest.height() - dstY});
  if (width <= 0 || height <= 0 || !source.data() || !dest.mutableData()) return;
  for (int row = 0; row < height; ++row)
    std::memcpy(dest.mutableData() + static_cast<size_t>(dstY + row) * dest.width() + dstX,
                source.data() + static_cast<size_t>(srcY + row) * source.width() + srcX, sizeof(Color32) * width);
  dest.MarkChanged();
}

}  // namespace ovalon
