#pragma once
// The rasterizer's per-row pixel loops: blending a run of source colours into a row of the target,
// optionally multiplied by one constant colour, and modulating by per-pixel colours. Colours are packed
// RGBA8 (red in the low byte, alpha in the high byte), straight (not premultiplied) alpha.
#include <cstdint>

#include "engine/render/CpuProgram.h"
#include "engine/render/Sampler.h"

namespace ovalon::raster {

using ovalon::Pixel;

inline constexpr uint32_t kWhite = 0xFFFFFFFFu;


// Exact rounded x / 255 for x in [0, 65535].
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// The vector instructions the loops use: the best the processor has, unless lowered (tests compare the
// paths; all give the same results).
enum class SimdLevel { Scalar, Sse2, Avx2 };
SimdLevel simdLevel();
// Clamped to what the processor and the build support.
void SetSimdLevel(SimdLevel level);

// src[i] (times tint when tint is not white) blended over dst[i].
void BlendAlpha(Pixel* dst, const Pixel* src, int n, uint32_t tint);
void BlendOpaque(Pixel* dst, const Pixel* src, int n, uint32_t tint);
void BlendAdditive(Pixel* dst, const Pixel* src, int n, uint32_t tint);
void BlendMultiply(Pixel* dst, const Pixel* src, int n, uint32_t tint);
// buf[i] *= colors[i], per channel.
void Modulate(Pixel* buf, const Pixel* colors, int n);

inline void Blend(BlendMode mode, Pixel* dst, const Pixel* src, int n, uint32_t tint) {
  switch (mode) {
    case BlendMode::Opaque: BlendOpaque(dst, src, n, tint); break;
    case BlendMode::Alpha: BlendAlpha(dst, src, n, tint); break;
    case BlendMode::Additive: BlendAdditive(dst, src, n, tint); break;
    case BlendMode::Multiply: BlendMultiply(dst, src, n, tint); break;
  }
}

}  // namespace ovalon::raster
