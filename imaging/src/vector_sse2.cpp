// SSE2 forms of the 8-bit three-channel nearest and linear paths. Each gives
// exactly the bytes of the plain formulas; where SSE2 is missing the plain
// code is used instead.
#include <atomic>
#include <cstring>

#include "drivers.h"
#include "imaging/resize_core.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace imaging {
namespace {

#if defined(__SSE2__)
constexpr bool kHaveVector = true;
#else
constexpr bool kHaveVector = false;
#endif

std::atomic<bool> g_vectorPaths{kHaveVector};

inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline std::uint8_t Blend8(std::int32_t top, std::int32_t bottom, std::int32_t w) {
  return static_cast<std::uint8_t>((top * (16384 - w) + bottom * w + 524288) >> 20);
}

}  // namespace

bool SetVectorPaths(bool enabled) { return g_vectorPaths.exchange(enabled && kHaveVector); }
bool VectorPathsEnabled() { return g_vectorPaths.load(std::memory_order_relaxed); }

namespace detail {

bool UseVectorPaths() { return g_vectorPaths.load(std::memory_order_relaxed); }

#if defined(__SSE2__)

void NearestRows8uC3Vector(const std::uint8_t* src, std::uint8_t* dst, std::int32_t dstStep,
                           std::int32_t n, std::int32_t m, const std::int32_t* rowOffsets,
                           const std::int32_t* colOffsets) {
  // A pixel whose offset is below the largest offset has a whole further
  // pixel after it, so four bytes may be read from it.
  std::int32_t maxOffset = 0;
  for (std::int32_t c = 0; c < n; ++c)
    maxOffset = colOffsets[c] > maxOffset ? colOffsets[c] : maxOffset;
  const std::size_t rowBytes = static_cast<std::size_t>(n) * 3;
  const bool canCopyRows = dstStep >= std::int64_t{n} * 3;
  const __m128i lane0 = _mm_setr_epi32(0x00FFFFFF, 0, 0, 0);
  const __m128i lane1 = _mm_setr_epi32(0, 0x00FFFFFF, 0, 0);
  const __m128i lane2 = _mm_setr_epi32(0, 0, 0x00FFFFFF, 0);
  const __m128i lane3 = _mm_setr_epi32(0, 0, 0, 0x00FFFFFF);
  const std::uint8_t* prevDst = nullptr;
  for (std::int32_t r = 0; r < m; ++r, dst += dstStep) {
    if (canCopyRows && r > 0 && rowOffsets[r] == rowOffsets[r - 1]) {
      std::memcpy(dst, prevDst, rowBytes);
      prevDst = dst;
      continue;
    }
    const std::uint8_t* row = src + rowOffsets[r];
    std::int32_t c = 0;
    // Four pixels (12 bytes) per pass, written with one 16-byte store whose
    // last four bytes the next pass overwrites; a pass runs only while at
    // least six pixels remain, so the store stays inside the row.
    for (; c + 6 <= n; c += 4) {
      const std::int32_t o0 = colOffsets[c], o1 = colOffsets[c + 1];
      const std::int32_t o2 = colOffsets[c + 2], o3 = colOffsets[c + 3];
      if (o3 >= maxOffset || o2 >= maxOffset || o1 >= maxOffset || o0 >= maxOffset) break;
      const __m128i v =
          _mm_setr_epi32(static_cast<int>(Load32(row + o0)), static_cast<int>(Load32(row + o1)),
                         static_cast<int>(Load32(row + o2)), static_cast<int>(Load32(row + o3)));
      __m128i packed = _mm_and_si128(v, lane0);
      packed = _mm_or_si128(packed, _mm_srli_si128(_mm_and_si128(v, lane1), 1));
      packed = _mm_or_si128(packed, _mm_srli_si128(_mm_and_si128(v, lane2), 2));
      packed = _mm_or_si128(packed, _mm_srli_si128(_mm_and_si128(v, lane3), 3));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * c), packed);
    }
    for (; c < n; ++c) {
      const std::uint8_t* s = row + colOffsets[c];
      std::uint8_t* d = dst + 3 * c;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
    prevDst = dst;
  }
}

void LinearRowH3Vector8u(const std::uint8_t* row, std::int32_t n, const std::int32_t* colOffsets,
                         const std::uint16_t* colWeights, bool identityColumns,
                         std::uint16_t* out) {
  const __m128i zero = _mm_setzero_si128();
  if (identityColumns) {
    // Every value is (a * 16384 + 128) >> 8 = a << 6 of source element i.
    const std::int32_t count = 3 * n;
    std::int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_slli_epi16(_mm_unpacklo_epi8(v, zero), 6));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8),
                       _mm_slli_epi16(_mm_unpackhi_epi8(v, zero), 6));
    }
    for (; i < count; ++i) out[i] = static_cast<std::uint16_t>(row[i] << 6);
    return;
  }
  const __m128i round = _mm_set1_epi32(128);
  std::int32_t c = 0;
  // Two pixels per pass. Pixel c reads the six bytes o .. o + 5: four from o
  // (left pixel and one more) and four from o + 2, shifted, for the right
  // pixel. Each pass stores four values per pixel; the fourth is rewritten
  // by the next pixel or lands in the buffer's spare room.
  for (; c + 2 <= n; c += 2) {
    const std::uint8_t* s0 = row + colOffsets[c];
    const std::uint8_t* s1 = row + colOffsets[c + 1];
    const __m128i a =
        _mm_setr_epi32(static_cast<int>(Load32(s0)), static_cast<int>(Load32(s1)), 0, 0);
    const __m128i b = _mm_setr_epi32(static_cast<int>(Load32(s0 + 2) >> 8),
                                     static_cast<int>(Load32(s1 + 2) >> 8), 0, 0);
    const __m128i ab = _mm_unpacklo_epi8(a, b);  // a0 b0 a1 b1 a2 b2 x x | next pixel
    std::uint32_t w0, w1;
    std::memcpy(&w0, colWeights + 2 * c, 4);
    std::memcpy(&w1, colWeights + 2 * c + 2, 4);
    __m128i p0 = _mm_madd_epi16(_mm_unpacklo_epi8(ab, zero), _mm_set1_epi32(static_cast<int>(w0)));
    __m128i p1 = _mm_madd_epi16(_mm_unpackhi_epi8(ab, zero), _mm_set1_epi32(static_cast<int>(w1)));
    p0 = _mm_srai_epi32(_mm_add_epi32(p0, round), 8);
    p1 = _mm_srai_epi32(_mm_add_epi32(p1, round), 8);
    const __m128i both = _mm_packs_epi32(p0, p1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * c), both);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * c + 3), _mm_unpackhi_epi64(both, both));
  }
  for (; c < n; ++c) {
    const std::uint8_t* s = row + colOffsets[c];
    const std::int32_t w0 = colWeights[2 * c], w1 = colWeights[2 * c + 1];
    for (int k = 0; k < 3; ++k) {
      out[3 * c + k] = static_cast<std::uint16_t>((s[k] * w0 + s[3 + k] * w1 + 128) >> 8);
    }
  }
}

void LinearBlendVVector8u(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                          const std::uint16_t* top, const std::uint16_t* bottom) {
  const __m128i weights = _mm_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(16384 - w) |
                                                          (static_cast<std::uint32_t>(w) << 16)));
  const __m128i round = _mm_set1_epi32(524288);
  std::int32_t e = 0;
  for (; e + 16 <= count; e += 16) {
    __m128i out[2];
    for (int h = 0; h < 2; ++h) {
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + e + 8 * h));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + e + 8 * h));
      __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(t, b), weights);
      __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(t, b), weights);
      lo = _mm_srai_epi32(_mm_add_epi32(lo, round), 20);
      hi = _mm_srai_epi32(_mm_add_epi32(hi, round), 20);
      out[h] = _mm_packs_epi32(lo, hi);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + e), _mm_packus_epi16(out[0], out[1]));
  }
  for (; e < count; ++e) dst[e] = Blend8(top[e], bottom[e], w);
}

namespace {

// Each byte is (a (16384 - w) + b w + 2^13) >> 14 = a + (((b - a) w + 2^13)
// >> 14), and for 0 < w < 16384 the second term is the rounded high half
// ((d 2w + 2^14) >> 15) that a 16-bit rounding multiply gives: d is within
// +-255 and 2w below 2^15, and the sum stays inside 0 .. 255.
__attribute__((target("avx2"))) std::int32_t BlendBytesAvx2(std::uint8_t* dst, std::int32_t count,
                                                            std::int32_t w, const std::uint8_t* top,
                                                            const std::uint8_t* bottom) {
  const __m256i twice = _mm256_set1_epi16(static_cast<short>(2 * w));
  const __m256i zero = _mm256_setzero_si256();
  std::int32_t e = 0;
  for (; e + 32 <= count; e += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + e));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + e));
    const __m256i aLo = _mm256_unpacklo_epi8(a, zero), aHi = _mm256_unpackhi_epi8(a, zero);
    const __m256i bLo = _mm256_unpacklo_epi8(b, zero), bHi = _mm256_unpackhi_epi8(b, zero);
    const __m256i lo =
        _mm256_add_epi16(aLo, _mm256_mulhrs_epi16(_mm256_sub_epi16(bLo, aLo), twice));
    const __m256i hi =
        _mm256_add_epi16(aHi, _mm256_mulhrs_epi16(_mm256_sub_epi16(bHi, aHi), twice));
    // Unpacking and packing work within each 128-bit half alike, so the
    // bytes come back in their order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + e), _mm256_packus_epi16(lo, hi));
  }
  return e;
}

__attribute__((target("ssse3"))) std::int32_t BlendBytesSsse3(std::uint8_t* dst, std::int32_t count,
                                                              std::int32_t w,
                                                              const std::uint8_t* top,
                                                              const std::uint8_t* bottom) {
  const __m128i twice = _mm_set1_epi16(static_cast<short>(2 * w));
  const __m128i zero = _mm_setzero_si128();
  std::int32_t e = 0;
  for (; e + 16 <= count; e += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + e));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + e));
    const __m128i aLo = _mm_unpacklo_epi8(a, zero), aHi = _mm_unpackhi_epi8(a, zero);
    const __m128i bLo = _mm_unpacklo_epi8(b, zero), bHi = _mm_unpackhi_epi8(b, zero);
    const __m128i lo = _mm_add_epi16(aLo, _mm_mulhrs_epi16(_mm_sub_epi16(bLo, aLo), twice));
    const __m128i hi = _mm_add_epi16(aHi, _mm_mulhrs_epi16(_mm_sub_epi16(bHi, aHi), twice));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + e), _mm_packus_epi16(lo, hi));
  }
  return e;
}

}  // namespace

void LinearBlendVBytesVector8u(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                               const std::uint8_t* top, const std::uint8_t* bottom) {
  // The weight's ends copy a row (an edge row, or a factor that lands on
  // whole source rows).
  if (w == 0 || w == 16384) {
    std::memcpy(dst, w == 0 ? top : bottom, static_cast<std::size_t>(count));
    return;
  }
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  const std::int32_t done = avx2    ? BlendBytesAvx2(dst, count, w, top, bottom)
                            : ssse3 ? BlendBytesSsse3(dst, count, w, top, bottom)
                                    : 0;
  LinearBlendVBytes8uPlain(dst + done, count - done, w, top + done, bottom + done);
}

#else  // no SSE2: never selected, kept for the linker

void LinearBlendVBytesVector8u(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                               const std::uint8_t* top, const std::uint8_t* bottom) {
  LinearBlendVBytes8uPlain(dst, count, w, top, bottom);
}

void NearestRows8uC3Vector(const std::uint8_t*, std::uint8_t*, std::int32_t, std::int32_t,
                           std::int32_t, const std::int32_t*, const std::int32_t*) {}
void LinearRowH3Vector8u(const std::uint8_t*, std::int32_t, const std::int32_t*,
                         const std::uint16_t*, bool, std::uint16_t*) {}
void LinearBlendVVector8u(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                          const std::uint16_t* top, const std::uint16_t* bottom) {
  for (std::int32_t e = 0; e < count; ++e) dst[e] = Blend8(top[e], bottom[e], w);
}

#endif

}  // namespace detail
}  // namespace imaging
