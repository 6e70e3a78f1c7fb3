#pragma once
// Texel fetches and filtered samples of a texture, inline for the rasterizer's inner loops and for the
// fragment functions of CPU shader programs. Coordinates: u to the right, v up, (0, 0) = bottom-left corner.
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace ovalon {

// A packed RGBA8 pixel (red in the low byte) that may alias Color32 storage.
using Pixel = uint32_t __attribute__((__may_alias__));

inline uint32_t PackColor32(Color32 c) { return std::bit_cast<uint32_t>(c); }
inline Color32 UnpackColor32(uint32_t v) { return std::bit_cast<Color32>(v); }

// floor(x) for |x| < 2^62, without a call into the maths library.
inline int64_t FloorToInt64(double x) {
  auto i = static_cast<int64_t>(x);
  return i - (static_cast<double>(i) > x ? 1 : 0);
}

// Blends two packed RGBA8 texels, weight w in [0, 256] for b.
inline uint32_t LerpPacked(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t iw = 256 - w;
  uint32_t rb = ((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8;
  uint32_t ag = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) >> 8;
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

struct Sampler {
  const Pixel* pixels = nullptr;
  int width = 1;
  int height = 1;
  bool repeat = false;
  bool bilinear = false;

  Sampler() = default;
  explicit Sampler(const Texture& t)
      : pixels(reinterpret_cast<const Pixel*>(t.data())),
        width(t.width()),
        height(t.height()),
        repeat(t.wrapMode() == TextureWrapMode::Repeat),
        bilinear(t.filterMode() == FilterMode::Bilinear) {}

  int WrapX(int x) const {
    if (repeat) {
      x %= width;
      return x < 0 ? x + width : x;
    }
    return x < 0 ? 0 : (x >= width ? width - 1 : x);
  }
  int WrapY(int y) const {
    if (repeat) {
      y %= height;
      return y < 0 ? y + height : y;
    }
    return y < 0 ? 0 : (y >= height ? height - 1 : y);
  }
  uint32_t TexelPacked(int x, int y) const {
    return pixels[static_cast<size_t>(WrapY(y)) * width + WrapX(x)];
  }
  Color32 Texel(int x, int y) const { return UnpackColor32(TexelPacked(x, y)); }

  // Fixed-point fetches: u and v in texels with 16 fractional bits.
  uint32_t PointFixed(int64_t u, int64_t v) const {
    return TexelPacked(static_cast<int>(u >> 16), static_cast<int>(v >> 16));
  }
  uint32_t BilinearFixed(int64_t u, int64_t v) const {
    u -= 0x8000;  // sample between the four nearest texel centres
    v -= 0x8000;
    int x0 = static_cast<int>(u >> 16), y0 = static_cast<int>(v >> 16);
    uint32_t fx = static_cast<uint32_t>((u >> 8) & 0xFF), fy = static_cast<uint32_t>((v >> 8) & 0xFF);
    int xa = WrapX(x0), xb = WrapX(x0 + 1);
    const Pixel* r0 = pixels + static_cast<size_t>(WrapY(y0)) * width;
    const Pixel* r1 = pixels + static_cast<size_t>(WrapY(y0 + 1)) * width;
    uint32_t bottom = LerpPacked(r0[xa], r0[xb], fx);
    uint32_t top = LerpPacked(r1[xa], r1[xb], fx);
    return LerpPacked(bottom, top, fy);
  }
  // Texel coordinate to 16.16 fixed point, kept in a range where wrapping and clamping still work.
  static int64_t ToFixed(double texels) {
    if (!(texels > -1e9)) return static_cast<int64_t>(-1e9 * 65536.0);  // also NaN
    if (texels > 1e9) return static_cast<int64_t>(1e9 * 65536.0);
    return FloorToInt64(texels * 65536.0);
  }

  Color32 SamplePoint(float u, float v) const {
    return UnpackColor32(PointFixed(ToFixed(static_cast<double>(u) * width), ToFixed(static_cast<double>(v) * height)));
  }
  Color32 SampleBilinear(float u, float v) const {
    return UnpackColor32(
        BilinearFixed(ToFixed(static_cast<double>(u) * width), ToFixed(static_cast<double>(v) * height)));
  }
  Color32 Sample(float u, float v) const { return bilinear ? SampleBilinear(u, v) : SamplePoint(u, v); }
};

}  // namespace ovalon
