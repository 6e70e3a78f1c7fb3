/*
 * Keeps pixels in one row-major vector and answers reads through a temporary Sampler over this
 * texture, so integer, filtered and float reads share its lookup code.
 */
#include "engine/render/Texture.h"

#include <cmath>

#include "engine/render/Sampler.h"

namespace ovalon {

Texture::Texture(int width, int height, TextureWrapMode wrap) : m_wrapMode(wrap) { Allocate(width, height); }

void Texture::Allocate(int width, int height) {
  // Sizes below 1 become 1, so a request for 0 x 5 gives 1 x 5 transparent texels and the buffer
  // is never empty.
  m_width = width > 0 ? width : 1;
  m_height = height > 0 ? height : 1;
  m_pixels.assign(static_cast<size_t>(m_width) * m_height, Color32{0, 0, 0, 0});
}

Color32 Texture::GetPixel32(int x, int y) const {
  Sampler s(*this);
  return s.Texel(x, y);
}

Color32 Texture::Sample(float u, float v) const {
  Sampler s(*this);
  return s.Sample(u, v);
}

Color Texture::GetPixelBilinear(float u, float v) const {
  Sampler s(*this);
  return Color::FromColor32(s.SampleBilinear(u, v));
}

}  // namespace ovalon
