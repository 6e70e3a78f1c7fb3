/*
 * Combines a span of n packed RGBA8 source pixels, multiplied by a tint, with the destination
 * pixels in place. BlendAlpha has the most paths: g_level picks AVX2, SSE2 or the scalar loop, and
 * each vector path also finishes the pixels left over from its last full group. BlendOpaque and
 * Modulate use SSE2 for groups of four and scalar code for the rest, while BlendAdditive and
 * BlendMultiply are scalar at every level. A tint equal to kWhite skips the tint multiplication.
 */
#include "engine/render/SpanOps.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace ovalon::raster {

namespace {

inline uint32_t Channel(uint32_t c, int i) { return (c >> (8 * i)) & 0xFF; }

// Multiplies channel by channel with 255 standing for one, so a 255 in either pixel leaves the
// other's channel unchanged.
inline uint32_t MulPixel(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i) r |= Div255(Channel(a, i) * Channel(b, i)) << (8 * i);
  return r;
}

// Source-over with straight alpha. With a = 128, a source channel of 200 over 100 gives (200 * 128
// + 100 * 127) / 255 = 38300 / 255, which rounds to 150.
inline uint32_t BlendAlphaPixel(uint32_t s, uint32_t d) {
  uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  uint32_t ia = 255 - a, r = 0;
  for (int i = 0; i < 3; ++i) r |= Div255(Channel(s, i) * a + Channel(d, i) * ia) << (8 * i);
  // Alpha blends as if the source channel were 255, so an opaque destination stays opaque: 255 *
  // 128 + 255 * 127 = 65025, and 65025 / 255 = 255.
  return r | (Div255(255 * a + Channel(d, 3) * ia) << 24);
}

// Scales the source by its own alpha, then adds and clamps. A source channel of 200 at alpha 128
// contributes 100; on top of 180 that makes 280, stored as 255. The clamp also stops a sum from
// carrying into the next channel.
inline uint32_t AddPixel(uint32_t s, uint32_t d) {
  uint32_t a = s >> 24, r = 0;
  for (int i = 0; i < 4; ++i) {
    uint32_t v = Channel(d, i) + Div255(Channel(s, i) * a);
    r |= (v > 255 ? 255 : v) << (8 * i);
  }
  return r;
}

#if defined(__SSE2__)
inline __m128i Load(const Pixel* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(Pixel* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Rounded x / 255 in each 16-bit lane.
inline __m128i Div255x8(__m128i x) {
  // Computes ((x + 128) * 257) >> 16 without leaving 16 bits. For x = 38300, 38428 * 257 =
  // 9875996, whose high half is 150. The largest input here is 255 * 255 = 65025, and adding 128
  // still fits an unsigned lane.
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_mulhi_epu16(x, _mm_set1_epi16(257));
}

// Widens the tint's four bytes to 16-bit lanes and repeats them, so one register multiplies two
// pixels.
inline __m128i ExpandTint(uint32_t tint) {
  __m128i t = _mm_cvtsi32_si128(static_cast<int>(tint));
  t = _mm_unpacklo_epi8(t, _mm_setzero_si128());
  return _mm_unpacklo_epi64(t, t);
}

// Four pixels times the expanded tint (or per-pixel colours), per channel.
inline __m128i Mul4(__m128i s, __m128i tlo, __m128i thi) {
  const __m128i z = _mm_setzero_si128();
  __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, z), tlo));
  __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, z), thi));
  return _mm_packus_epi16(lo, hi);
}

// Two pixels (16-bit lanes) blended: colour s*a + d*(255-a), alpha 255*a + da*(255-a), all / 255.
inline __m128i BlendHalf(__m128i s, __m128i d) {
  // Lanes 3 and 7 hold the two pixels' alphas. OR-ing 255 into a value of at most 255 gives
  // exactly 255, which turns s * a into the 255 * a that the alpha channel needs.
  const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  // Copies each pixel's alpha into all four of its lanes.
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  // For values from 0 to 255, XOR with 255 equals 255 - a.
  __m128i ia = _mm_xor_si128(a, _mm_set1_epi16(255));
  __m128i sc = _mm_or_si128(s, alphaLanes);
  return Div255x8(_mm_add_epi16(_mm_mullo_epi16(sc, a), _mm_mullo_epi16(d, ia)));
}

inline __m128i Blend4(__m128i s, __m128i d) {
  const __m128i z = _mm_setzero_si128();
  __m128i lo = BlendHalf(_mm_unpacklo_epi8(s, z), _mm_unpacklo_epi8(d, z));
  __m128i hi = BlendHalf(_mm_unpackhi_epi8(s, z), _mm_unpackhi_epi8(d, z));
  return _mm_packus_epi16(lo, hi);
}

// Handles whole groups of four only and reports in done how many pixels that covered; the caller
// must finish the rest. kTinted is a template parameter so that the untinted loop carries no
// multiplication.
template <bool kTinted>
void BlendAlphaSse(Pixel* dst, const Pixel* src, int n, uint32_t tint, int& done) {
  const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i z = _mm_setzero_si128();
  const __m128i t = ExpandTint(tint);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i s = Load(src + i);
    __m128i alpha = _mm_and_si128(s, amask);
    // Tested before tinting because a zero alpha stays zero under any tint, so the multiplication
    // can be skipped too.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, z)) == 0xFFFF) continue;  // all four transparent
    if constexpr (kTinted) {
      s = Mul4(s, t, t);
      // Tinting may have lowered the alpha, so the opaque test below needs the new value.
      alpha = _mm_and_si128(s, amask);
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, amask)) == 0xFFFF) {      // all four opaque
      Store(dst + i, s);
      continue;
    }
    Store(dst + i, Blend4(s, Load(dst + i)));
  }
  done = i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define OVALON_HAVE_AVX2 1
// Eight pixels at a time on processors with AVX2 (chosen at run time); the same arithmetic as above.
#define AVX2_FN __attribute__((target("avx2"))) inline
AVX2_FN __m256i Div255x16(__m256i x) {
  x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_mulhi_epu16(x, _mm256_set1_epi16(257));
}
AVX2_FN __m256i Mul8(__m256i s, __m256i tlo, __m256i thi) {
  const __m256i z = _mm256_setzero_si256();
  __m256i lo = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, z), tlo));
  __m256i hi = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, z), thi));
  // AVX2 unpack and pack both work within each 128-bit half, so the pixels come back in their
  // original order.
  return _mm256_packus_epi16(lo, hi);
}
AVX2_FN __m256i BlendHalf8(__m256i s, __m256i d) {
  const __m256i alphaLanes = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
  __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
  __m256i ia = _mm256_xor_si256(a, _mm256_set1_epi16(255));
  __m256i sc = _mm256_or_si256(s, alphaLanes);
  return Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(sc, a), _mm256_mullo_epi16(d, ia)));
}
AVX2_FN __m256i Blend8(__m256i s, __m256i d) {
  const __m256i z = _mm256_setzero_si256();
  __m256i lo = BlendHalf8(_mm256_unpacklo_epi8(s, z), _mm256_unpacklo_epi8(d, z));
  __m256i hi = BlendHalf8(_mm256_unpackhi_epi8(s, z), _mm256_unpackhi_epi8(d, z));
  return _mm256_packus_epi16(lo, hi);
}
// Only functions with this target attribute may contain AVX2 instructions, so the rest of the file
// still runs on processors without them. Call this only when g_level is Avx2. Unlike the SSE2
// version it finishes the whole span, leaving done equal to n.
template <bool kTinted>
__attribute__((target("avx2"))) void BlendAlphaAvx2(Pixel* dst, const Pixel* src, int n, uint32_t tint, int& done) {
  const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i z = _mm256_setzero_si256();
  // The tint fills all eight pixels first because the unpack below reads the low part of each
  // 128-bit half separately.
  __m256i t = _mm256_set1_epi32(static_cast<int>(tint));
  t = _mm256_unpacklo_epi8(t, z);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i alpha = _mm256_and_si256(s, amask);
    unsigned zero = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, z)));
    if (zero == 0xFFFFFFFFu) continue;  // all eight transparent
    if constexpr (kTinted) {
      s = Mul8(s, t, t);
      alpha = _mm256_and_si256(s, amask);
    }
    unsigned opaque = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, amask)));
    __m256i* d = reinterpret_cast<__m256i*>(dst + i);
    if (opaque == 0xFFFFFFFFu) {
      _mm256_storeu_si256(d, s);
      continue;
    }
    _mm256_storeu_si256(d, Blend8(s, _mm256_loadu_si256(d)));
  }
  if (i < n) {
    // The last one to seven pixels through masked loads and stores (masked-off lanes read as transparent).
    __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // With three pixels left, lanes 0, 1 and 2 compare below 3 and are selected; the other five
    // are neither read nor written, so nothing past the span is touched.
    __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
    const int* sp = reinterpret_cast<const int*>(src + i);
    int* dp = reinterpret_cast<int*>(dst + i);
    __m256i s = _mm256_maskload_epi32(sp, mask);
    if constexpr (kTinted) s = Mul8(s, t, t);
    __m256i d = _mm256_maskload_epi32(dp, mask);
    _mm256_maskstore_epi32(dp, mask, Blend8(s, d));
    i = n;
  }
  done = i;
}
#undef AVX2_FN

#endif

SimdLevel BestLevel() {
#if defined(OVALON_HAVE_AVX2)
  if (__builtin_cpu_supports("avx2")) return SimdLevel::Avx2;
#endif
#if defined(__SSE2__)
  return SimdLevel::Sse2;
#else
  return SimdLevel::Scalar;
#endif
}

SimdLevel g_level = BestLevel();

}  // namespace

SimdLevel simdLevel() { return g_level; }
// Takes the lower of the request and what the processor supports, which relies on SimdLevel's
// values rising with capability.
void SetSimdLevel(SimdLevel level) { g_level = level < BestLevel() ? level : BestLevel(); }

void BlendAlpha(Pixel* dst, const Pixel* src, int n, uint32_t tint) {
  // Counts the pixels already done; each stage below starts where the previous one stopped.
  int i = 0;
#if defined(OVALON_HAVE_AVX2)
  if (g_level == SimdLevel::Avx2) {
    if (tint == kWhite) BlendAlphaAvx2<false>(dst, src, n, tint, i);
    else BlendAlphaAvx2<true>(dst, src, n, tint, i);
    return;
  }
#endif
#if defined(__SSE2__)
  // The vector loop, then the last few pixels through the same loop on a padded copy (transparent padding
  // leaves the copy's extra pixels alone).
  auto run = [tint](Pixel* d, const Pixel* s, int count, int& done) {
    if (tint == kWhite) BlendAlphaSse<false>(d, s, count, tint, done);
    else BlendAlphaSse<true>(d, s, count, tint, done);
    return 4;
  };
  // The returned 4 is both the sign that the vector loop ran and the padded length for the
  // remainder. At the Scalar level it is 0 and the loops at the end do all the work.
  int width = g_level == SimdLevel::Sse2 ? run(dst, src, n, i) : 0;
  if (width && i < n) {
    // For n = 7 the first run covers four pixels; the other three are copied here, blended as a
    // group of four, and only those three are copied back. This keeps reads and writes inside the
    // caller's spans.
    Pixel s[8] = {}, d[8] = {};
    int rest = n - i, unused = 0;
    for (int k = 0; k < rest; ++k) {
      s[k] = src[i + k];
      d[k] = dst[i + k];
    }
    run(d, s, width, unused);
    for (int k = 0; k < rest; ++k) dst[i + k] = d[k];
    i = n;
  }
#endif
  // Does work only when no vector path ran; otherwise i already equals n.
  if (tint == kWhite) {
    for (; i < n; ++i) dst[i] = BlendAlphaPixel(src[i], dst[i]);
  } else {
    for (; i < n; ++i) dst[i] = BlendAlphaPixel(MulPixel(src[i], tint), dst[i]);
  }
}

void BlendOpaque(Pixel* dst, const Pixel* src, int n, uint32_t tint) {
  if (tint == kWhite) {
    // An untinted opaque span is a plain copy, alpha included, so src and dst must not overlap.
    std::memcpy(dst, src, sizeof(uint32_t) * n);
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  const __m128i t = ExpandTint(tint);
  // An Avx2 level takes this SSE2 loop as well; there is no wider version of it.
  if (g_level != SimdLevel::Scalar)
    for (; i + 4 <= n; i += 4) Store(dst + i, Mul4(Load(src + i), t, t));
#endif
  for (; i < n; ++i) dst[i] = MulPixel(src[i], tint);
}

void BlendAdditive(Pixel* dst, const Pixel* src, int n, uint32_t tint) {
  for (int i = 0; i < n; ++i) dst[i] = AddPixel(tint == kWhite ? src[i] : MulPixel(src[i], tint), dst[i]);
}

// The source alpha does not weight the colour here: it is just a fourth factor, multiplied into
// the destination's alpha.
void BlendMultiply(Pixel* dst, const Pixel* src, int n, uint32_t tint) {
  for (int i = 0; i < n; ++i) dst[i] = MulPixel(tint == kWhite ? src[i] : MulPixel(src[i], tint), dst[i]);
}

void Modulate(Pixel* buf, const Pixel* colors, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i z = _mm_setzero_si128();
  for (; g_level != SimdLevel::Scalar && i + 4 <= n; i += 4) {
    __m128i c = Load(colors + i);
    // Each pixel has its own factor, so the low and high pairs of colours are widened separately,
    // where a tint could use one register for both.
    Store(buf + i, Mul4(Load(buf + i), _mm_unpacklo_epi8(c, z), _mm_unpackhi_epi8(c, z)));
  }
#endif
  for (; i < n; ++i) buf[i] = MulPixel(buf[i], colors[i]);
}

}  // namespace ovalon::raster
