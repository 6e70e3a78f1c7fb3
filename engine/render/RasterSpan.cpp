// The rasterizer's span stage: depth runs, texel fetches and the hand-off to the blending loops.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/RasterTriangle.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpanOps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ovalon {

namespace {

using raster::kChunk;
using raster::kWhite;

inline uint8_t ToByte(double v) {
  v = v * 255.0 + 0.5;
  return static_cast<uint8_t>(v <= 0.0 ? 0.0 : (v >= 255.0 ? 255.0 : v));
}

inline int64_t Min(int64_t a, int64_t b) { return a < b ? a : b; }

inline void Prefetch(const Pixel* p, int n) {
  const char* c = reinterpret_cast<const char*>(p);
  for (int off = 0; off < n * 4; off += 64) __builtin_prefetch(c + off);
}
inline int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }

#if defined(__SSE2__)
// Two bilinear samples at once, u and v already moved to the texel corner (all four texels inside): the same
// arithmetic as LerpPacked, each row across first, then between the rows.
inline void Bilinear2(const Pixel* pixels, int W, int64_t u0, int64_t v0, int64_t u1, int64_t v1, Pixel* out) {
  const __m128i z = _mm_setzero_si128();
  const Pixel* a = pixels + (v0 >> 16) * W + (u0 >> 16);
  const Pixel* b = pixels + (v1 >> 16) * W + (u1 >> 16);
  auto load2 = [](const Pixel* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
  __m128i top = _mm_unpacklo_epi64(load2(a), load2(b));          // a0 a1 b0 b1
  __m128i bottom = _mm_unpacklo_epi64(load2(a + W), load2(b + W));
  auto w = [](int64_t f) { return static_cast<short>((f >> 8) & 0xFF); };
  short fxa = w(u0), fxb = w(u1), fya = w(v0), fyb = w(v1);
  __m128i wa = _mm_set_epi16(fxa, fxa, fxa, fxa, 256 - fxa, 256 - fxa, 256 - fxa, 256 - fxa);
  __m128i wb = _mm_set_epi16(fxb, fxb, fxb, fxb, 256 - fxb, 256 - fxb, 256 - fxb, 256 - fxb);
  auto across = [&](__m128i row) {
    __m128i pa = _mm_mullo_epi16(_mm_unpacklo_epi8(row, z), wa);  // left texel x (256 - fx), right x fx
    __m128i pb = _mm_mullo_epi16(_mm_unpackhi_epi8(row, z), wb);
    return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(pa, pb), _mm_unpackhi_epi64(pa, pb)), 8);
  };
  __m128i t = across(top), btm = across(bottom);  // sample a in lanes 0-3, b in 4-7
  __m128i wt = _mm_set_epi16(256 - fyb, 256 - fyb, 256 - fyb, 256 - fyb, 256 - fya, 256 - fya, 256 - fya, 256 - fya);
  __m128i wbm = _mm_set_epi16(fyb, fyb, fyb, fyb, fya, fya, fya, fya);
  __m128i r = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, wt), _mm_mullo_epi16(btm, wbm)), 8);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(r, r));
}
#endif

// out[i] = LerpPacked(a[i], b[i], w) for n texels.
inline void LerpRows(const Pixel* a, const Pixel* b, uint32_t w, int n, Pixel* out) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i z = _mm_setzero_si128();
  const __m128i wb = _mm_set1_epi16(static_cast<short>(w)), wa = _mm_set1_epi16(static_cast<short>(256 - w));
  for (; i + 4 <= n; i += 4) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, z), wa),
                                              _mm_mullo_epi16(_mm_unpacklo_epi8(y, z), wb)), 8);
    __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, z), wa),
                                              _mm_mullo_epi16(_mm_unpackhi_epi8(y, z), wb)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = LerpPacked(a[i], b[i], w);
}

// Texels for n pixels starting at pixel centre (px, py). Returns either buf or, when the span reads a
// texture row one texel per pixel, a pointer straight into the texture.
const Pixel* FetchTexels(const raster::Triangle& t, double px, double py, int n, Pixel* buf) {
  const Sampler& sm = t.sampler;
  const int W = sm.width, H = sm.height;
  if (t.perspective) {
    double q = t.q.At(px, py), uq = t.attr[0].At(px, py), vq = t.attr[1].At(px, py);
    const double dq = t.q.dx, duq = t.attr[0].dx, dvq = t.attr[1].dx;
    for (int i = 0; i < n; ++i) {
      double iq = 1.0 / q;
      int64_t U = Sampler::ToFixed(uq * iq * W), V = Sampler::ToFixed(vq * iq * H);
      buf[i] = sm.bilinear ? sm.BilinearFixed(U, V) : sm.PointFixed(U, V);
      q += dq;
      uq += duq;
      vq += dvq;
    }
    return buf;
  }

  int64_t U, V;
  if (t.texelPlanesFit) {
    U = FloorToInt64(t.texelU.At(px, py));
    V = FloorToInt64(t.texelV.At(px, py));
  } else {
    U = Sampler::ToFixed(t.attr[0].At(px, py) * W);
    V = Sampler::ToFixed(t.attr[1].At(px, py) * H);
  }
  const int64_t dU = t.dU, dV = t.dV;
  const int64_t Uend = U + dU * (n - 1), Vend = V + dV * (n - 1);
  const int64_t uMin = Min(U, Uend), uMax = Max(U, Uend), vMin = Min(V, Vend), vMax = Max(V, Vend);

  if (dU == 65536 && dV == 0) {
    // One texel per pixel along a row: a bilinear sample at texel centres is the texel itself.
    // (Within 1/512 texel of the centres, where the 8-bit filter weights are zero.)
    int64_t Uc = sm.bilinear ? U - 0x8000 + 0x80 : U, Vc = sm.bilinear ? V - 0x8000 + 0x80 : V;
    bool atCentres = !sm.bilinear || ((Uc & 0xFF00) == 0 && (Vc & 0xFF00) == 0);
    int64_t tx = Uc >> 16, ty = Vc >> 16;
    if (atCentres && ty >= 0 && ty < H && tx >= 0 && tx + n <= W) {
      // Short runs down a texture (the rows of a small triangle) defeat the hardware's streaming: ask for
      // the texels two rows on (in either direction) ahead of time.
      int64_t ahead = t.attr[1].dy >= 0 ? 2 : -2;
      if (ty + ahead >= 0 && ty + ahead < H) Prefetch(sm.pixels + (ty + ahead) * W + tx, n);
      return sm.pixels + ty * W + tx;
    }
  }

  if (!sm.bilinear) {
    if (uMin >= 0 && (uMax >> 16) < W && vMin >= 0 && (vMax >> 16) < H) {
      for (int i = 0; i < n; ++i, U += dU, V += dV) buf[i] = sm.pixels[(V >> 16) * W + (U >> 16)];
    } else {
      for (int i = 0; i < n; ++i, U += dU, V += dV) buf[i] = sm.PointFixed(U, V);
    }
    return buf;
  }
  // Bilinear: the four texels directly where all of them lie inside the texture, through the wrap or
  // clamp rules only near the edges.
  const uint64_t insideU = static_cast<uint64_t>(W - 1) << 16, insideV = static_cast<uint64_t>(H - 1) << 16;
  if (dV == 0 && static_cast<uint64_t>(V - 0x8000) < insideV) {
    // A row across the texture (v fixed, as in a stretched screen-aligned quad): where all four texels lie
    // inside, blend the two texel rows once over the span's texels, then only across for each pixel; the
    // pixels near the texture's edge go through the edge rules.
    auto inside = [&](int i) { return static_cast<uint64_t>(U + dU * i - 0x8000) < insideU; };
    int i0 = 0, i1 = n;
    while (i0 < n && !inside(i0)) ++i0;
    while (i1 > i0 && !inside(i1 - 1)) --i1;
    for (int i = 0; i < i0; ++i) buf[i] = sm.BilinearFixed(U + dU * i, V);
    for (int i = i1; i < n; ++i) buf[i] = sm.BilinearFixed(U + dU * i, V);
    if (i1 > i0) {
      int64_t ua = U + dU * i0 - 0x8000, ub = U + dU * (i1 - 1) - 0x8000;
      int64_t first = Min(ua, ub) >> 16, count = (Max(ua, ub) >> 16) + 2 - first;
      int64_t v = V - 0x8000;
      uint32_t fy = static_cast<uint32_t>((v >> 8) & 0xFF);
      const Pixel* r0 = sm.pixels + (v >> 16) * W;
      if (count <= 2 * kChunk) {
        Pixel rowMix[2 * kChunk];
        LerpRows(r0 + first, r0 + first + W, fy, static_cast<int>(count), rowMix);
        int64_t u = ua - (first << 16);
        for (int i = i0; i < i1; ++i, u += dU) {
          const Pixel* t = rowMix + (u >> 16);
          buf[i] = LerpPacked(t[0], t[1], static_cast<uint32_t>((u >> 8) & 0xFF));
        }
      } else {  // shrinking a lot: more texels than pixels
        int64_t u = ua;
        for (int i = i0; i < i1; ++i, u += dU) {
          const Pixel* t = r0 + (u >> 16);
          uint32_t fx = static_cast<uint32_t>((u >> 8) & 0xFF);
          buf[i] = LerpPacked(LerpPacked(t[0], t[1], fx), LerpPacked(t[W], t[W + 1], fx), fy);
        }
      }
    }
    return buf;
  }
  int i = 0;
#if defined(__SSE2__)
  for (; i + 2 <= n; i += 2, U += 2 * dU, V += 2 * dV) {
    int64_t u0 = U - 0x8000, v0 = V - 0x8000, u1 = u0 + dU, v1 = v0 + dV;
    if (static_cast<uint64_t>(u0) >= insideU || static_cast<uint64_t>(v0) >= insideV ||
        static_cast<uint64_t>(u1) >= insideU || static_cast<uint64_t>(v1) >= insideV) {
      buf[i] = sm.BilinearFixed(U, V);
      buf[i + 1] = sm.BilinearFixed(U + dU, V + dV);
      continue;
    }
    Bilinear2(sm.pixels, W, u0, v0, u1, v1, buf + i);
  }
#endif
  for (; i < n; ++i, U += dU, V += dV) {
    int64_t u = U - 0x8000, v = V - 0x8000;
    if (static_cast<uint64_t>(u) < insideU && static_cast<uint64_t>(v) < insideV) {
      uint32_t fx = static_cast<uint32_t>((u >> 8) & 0xFF), fy = static_cast<uint32_t>((v >> 8) & 0xFF);
      const Pixel* r0 = sm.pixels + (v >> 16) * W + (u >> 16);
      const Pixel* r1 = r0 + W;
      buf[i] = LerpPacked(LerpPacked(r0[0], r0[1], fx), LerpPacked(r1[0], r1[1], fx), fy);
    } else {
      buf[i] = sm.BilinearFixed(U, V);
    }
  }
  return buf;
}

// Interpolated vertex colour times the material colour, packed, for n pixels.
void InterpolateColors(const raster::Triangle& t, double px, double py, int n, Pixel* out) {
  const Color& sc = t.stateColor;
  double q = t.q.At(px, py), r = t.attr[2].At(px, py), g = t.attr[3].At(px, py), b = t.attr[4].At(px, py),
         a = t.attr[5].At(px, py);
  for (int i = 0; i < n; ++i) {
    double iq = t.perspective ? 1.0 / q : 1.0;
    Color32 c{ToByte(r * iq * sc.r), ToByte(g * iq * sc.g), ToByte(b * iq * sc.b), ToByte(a * iq * sc.a)};
    out[i] = PackColor32(c);
    q += t.q.dx;
    r += t.attr[2].dx;
    g += t.attr[3].dx;
    b += t.attr[4].dx;
    a += t.attr[5].dx;
  }
}

// A program's own fragment function over n pixels.
void CustomFragments(const raster::Triangle& t, const DrawState& s, const CpuProgram& p, int x, int y, int n,
                     Pixel* dst) {
  Vector2 uv[kChunk];
  Color col[kChunk];
  float depth[kChunk];
  Color32 out[kChunk];
  double px = x + 0.5, py = y + 0.5;
  for (int i = 0; i < n; ++i, px += 1.0) {
    double iq = t.perspective ? 1.0 / t.q.At(px, py) : 1.0;
    uv[i] = {static_cast<float>(t.attr[0].At(px, py) * iq), static_cast<float>(t.attr[1].At(px, py) * iq)};
    col[i] = {static_cast<float>(t.attr[2].At(px, py) * iq), static_cast<float>(t.attr[3].At(px, py) * iq),
              static_cast<float>(t.attr[4].At(px, py) * iq), static_cast<float>(t.attr[5].At(px, py) * iq)};
    depth[i] = static_cast<float>(t.z.At(px, py));
  }
  FragmentSpan span;
  span.x = x;
  span.y = y;
  span.count = n;
  span.uv = uv;
  span.color = col;
  span.depth = depth;
  p.fragment(s, span, out);
  Pixel src[kChunk];
  std::memcpy(src, out, sizeof(Pixel) * n);
  raster::Blend(s.blend, dst, src, n, kWhite);
}

void ShadePixels(const raster::Triangle& t, const DrawState& s, const CpuProgram& p, int y, int x0, int x1,
                 Pixel* row) {
  const double py = y + 0.5;
  for (int x = x0; x < x1; x += kChunk) {
    int n = std::min(kChunk, x1 - x);
    Pixel* dst = row + x;
    if (p.fragment) {
      CustomFragments(t, s, p, x, y, n, dst);
      continue;
    }
    Pixel buf[kChunk];
    const Pixel* src = buf;
    uint32_t tint = t.tint;
    double px = x + 0.5;
    if (t.textured) {
      src = FetchTexels(t, px, py, n, buf);
      if (!t.constColor) {
        if (src != buf) std::memcpy(buf, src, sizeof(Pixel) * n);
        src = buf;
        Pixel col[kChunk];
        InterpolateColors(t, px, py, n, col);
        raster::Modulate(buf, col, n);
        tint = kWhite;
      }
    } else if (t.constColor) {
      std::fill(buf, buf + n, t.tint);
      tint = kWhite;
    } else {
      InterpolateColors(t, px, py, n, buf);
      tint = kWhite;
    }
    raster::Blend(s.blend, dst, src, n, tint);
  }
}

}  // namespace

void Rasterizer::ShadeRun(const raster::Triangle& t, int y, int x0, int x1) {
  const int W = m_target->width();
  Pixel* row = reinterpret_cast<Pixel*>(m_target->mutableData()) + static_cast<size_t>(y) * W;
  if (y + 2 < m_target->height()) Prefetch(row + 2 * W + x0, x1 - x0);  // rows are drawn bottom to top
  if (!m_depthTest && !m_depthWrite) {
    ShadePixels(t, m_state, *m_program, y, x0, x1, row);
    return;
  }
  float* depth = m_target->depthData() + static_cast<size_t>(y) * W;
  const bool less = m_state.zTest == DepthTest::Less;
  double z = t.z.At(x0 + 0.5, y + 0.5);
  int start = -1;
  for (int x = x0; x < x1; ++x, z += t.z.dx) {
    float zf = static_cast<float>(z);
    bool pass = !m_depthTest || (less ? zf < depth[x] : zf <= depth[x]);
    if (pass) {
      if (m_depthWrite) depth[x] = zf;
      if (start < 0) start = x;
    } else if (start >= 0) {
      ShadePixels(t, m_state, *m_program, y, start, x, row);
      start = -1;
    }
  }
  if (start >= 0) ShadePixels(t, m_state, *m_program, y, start, x1, row);
}

}  // namespace ovalon
