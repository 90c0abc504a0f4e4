// Linear kernels: a horizontal pass filters a source row into a row buffer
// at the destination columns, a vertical pass blends two buffered rows.
// 8u rows hold samples x 64 (Q6), 16u rows whole samples, 32f rows floats.
#include <emmintrin.h>

#include <cstdint>

#include "p4/kernels_p4.h"

namespace imaging::p4 {
namespace {

inline std::int16_t H8u(std::int32_t a, std::int32_t b, std::int32_t w0, std::int32_t w1) {
  return static_cast<std::int16_t>((a * w0 + b * w1 + 128) >> 8);
}
inline std::uint16_t H16u(std::uint32_t a, std::uint32_t b, std::uint32_t w0, std::uint32_t w1) {
  return static_cast<std::uint16_t>((a * w0 + b * w1 + 8192) >> 14);
}
inline float H32f(float a, float b, float w) {
  const float diff = b - a;
  const float prod = diff * w;
  return a + prod;
}
inline std::uint8_t V8u(std::int32_t u, std::int32_t l, std::int32_t w) {
  const std::int32_t v = (u * (16384 - w) + l * w + 524288) >> 20;
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}
inline std::uint16_t V16u(std::uint32_t u, std::uint32_t l, std::uint32_t w) {
  return static_cast<std::uint16_t>((u * (16384u - w) + l * w + 8192u) >> 14);
}
inline float V32f(float u, float l, float w) {
  const float inv = 1.0f - w;
  const float a = u * inv;
  const float b = l * w;
  return a + b;
}

// 32-bit unsigned products of eight 16-bit lanes, as two vectors of four.
inline void MulU16(__m128i a, __m128i b, __m128i& lo, __m128i& hi) {
  const __m128i pl = _mm_mullo_epi16(a, b);
  const __m128i ph = _mm_mulhi_epu16(a, b);
  lo = _mm_unpacklo_epi16(pl, ph);
  hi = _mm_unpackhi_epi16(pl, ph);
}
// Packs eight values 0..65535 held in 32-bit lanes into unsigned 16 bits.
inline __m128i PackU32ToU16(__m128i lo, __m128i hi) {
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i p = _mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias));
  return _mm_add_epi16(p, _mm_set1_epi16(-32768));
}

}  // namespace

template <class T>
void LinearRowH1_P4(const T* row, std::int32_t width, const std::int32_t* colOfs,
                    const LinearWeight_P4<T>* colWeight, LinearBuf_P4<T>* out) {
  std::int32_t k = 0;
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    const __m128i round = _mm_set1_epi32(128);
    for (; k + 8 <= width; k += 8) {
      const std::int32_t* o = colOfs + k;
      const __m128i ab0 = _mm_setr_epi16(row[o[0]], row[o[0] + 1], row[o[1]], row[o[1] + 1],
                                         row[o[2]], row[o[2] + 1], row[o[3]], row[o[3] + 1]);
      const __m128i ab1 = _mm_setr_epi16(row[o[4]], row[o[4] + 1], row[o[5]], row[o[5] + 1],
                                         row[o[6]], row[o[6] + 1], row[o[7]], row[o[7] + 1]);
      const __m128i w0 = _mm_load_si128(reinterpret_cast<const __m128i*>(colWeight + 2 * k));
      const __m128i w1 = _mm_load_si128(reinterpret_cast<const __m128i*>(colWeight + 2 * k + 8));
      const __m128i s0 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(ab0, w0), round), 8);
      const __m128i s1 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(ab1, w1), round), 8);
      _mm_store_si128(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(s0, s1));
    }
    for (; k < width; ++k) {
      const T* p = row + colOfs[k];
      out[k] = H8u(p[0], p[1], colWeight[2 * k], colWeight[2 * k + 1]);
    }
  } else if constexpr (std::is_same_v<T, std::uint16_t>) {
    const __m128i round = _mm_set1_epi32(8192);
    for (; k + 8 <= width; k += 8) {
      const std::int32_t* o = colOfs + k;
      const std::int16_t* w = colWeight + 2 * k;
      const __m128i a = _mm_setr_epi16(row[o[0]], row[o[1]], row[o[2]], row[o[3]], row[o[4]],
                                       row[o[5]], row[o[6]], row[o[7]]);
      const __m128i b = _mm_setr_epi16(row[o[0] + 1], row[o[1] + 1], row[o[2] + 1], row[o[3] + 1],
                                       row[o[4] + 1], row[o[5] + 1], row[o[6] + 1], row[o[7] + 1]);
      const __m128i w0 = _mm_setr_epi16(w[0], w[2], w[4], w[6], w[8], w[10], w[12], w[14]);
      const __m128i w1 = _mm_setr_epi16(w[1], w[3], w[5], w[7], w[9], w[11], w[13], w[15]);
      __m128i al, ah, bl, bh;
      MulU16(a, w0, al, ah);
      MulU16(b, w1, bl, bh);
      const __m128i lo = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(al, bl), round), 14);
      const __m128i hi = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(ah, bh), round), 14);
      _mm_store_si128(reinterpret_cast<__m128i*>(out + k), PackU32ToU16(lo, hi));
    }
    for (; k < width; ++k) {
      const T* p = row + colOfs[k];
      out[k] = H16u(p[0], p[1], static_cast<std::uint16_t>(colWeight[2 * k]),
                    static_cast<std::uint16_t>(colWeight[2 * k + 1]));
    }
  } else {
    for (; k < width; ++k) {
      const T* p = row + colOfs[k];
      out[k] = H32f(p[0], p[1], colWeight[k]);
    }
  }
}

// Three or four channels of one column; `next` is the distance to the
// second pixel of the pair.
template <class T, int kCh>
inline void LinearColumn(const T* p, std::int32_t next, const LinearWeight_P4<T>* colWeight,
                         std::int32_t k, LinearBuf_P4<T>* out) {
  for (int c = 0; c < kCh; ++c) {
    if constexpr (std::is_same_v<T, std::uint8_t>) {
      out[c] = H8u(p[c], p[next + c], colWeight[2 * k], colWeight[2 * k + 1]);
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
      out[c] = H16u(p[c], p[next + c], static_cast<std::uint16_t>(colWeight[2 * k]),
                    static_cast<std::uint16_t>(colWeight[2 * k + 1]));
    } else {
      out[c] = H32f(p[c], p[next + c], colWeight[k]);
    }
  }
}

// Two 8u columns of kCh channels: pairs interleaved with their weights so
// that one multiply-add forms a * w0 + b * w1 per value.
template <int kCh>
inline void LinearPair8u(const std::uint8_t* row, std::int32_t next, const std::int32_t* colOfs,
                         const std::int16_t* colWeight, std::int32_t k, std::int16_t* out) {
  const std::uint8_t* p = row + colOfs[k];
  const std::uint8_t* q = row + colOfs[k + 1];
  const __m128i round = _mm_set1_epi32(128);
  const std::int16_t* w = colWeight + 2 * k;
  __m128i s0, s1;
  if constexpr (kCh == 4) {
    s0 = _mm_madd_epi16(
        _mm_setr_epi16(p[0], p[next], p[1], p[next + 1], p[2], p[next + 2], p[3], p[next + 3]),
        _mm_setr_epi16(w[0], w[1], w[0], w[1], w[0], w[1], w[0], w[1]));
    s1 = _mm_madd_epi16(
        _mm_setr_epi16(q[0], q[next], q[1], q[next + 1], q[2], q[next + 2], q[3], q[next + 3]),
        _mm_setr_epi16(w[2], w[3], w[2], w[3], w[2], w[3], w[2], w[3]));
  } else {
    // Lanes: column k channels 0-2 and column k + 1 channel 0, then column
    // k + 1 channels 1 and 2.
    s0 = _mm_madd_epi16(
        _mm_setr_epi16(p[0], p[next], p[1], p[next + 1], p[2], p[next + 2], q[0], q[next]),
        _mm_setr_epi16(w[0], w[1], w[0], w[1], w[0], w[1], w[2], w[3]));
    s1 = _mm_madd_epi16(_mm_setr_epi16(q[1], q[next + 1], q[2], q[next + 2], 0, 0, 0, 0),
                        _mm_setr_epi16(w[2], w[3], w[2], w[3], 0, 0, 0, 0));
  }
  s0 = _mm_srai_epi32(_mm_add_epi32(s0, round), 8);
  s1 = _mm_srai_epi32(_mm_add_epi32(s1, round), 8);
  alignas(16) std::int16_t v[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(v), _mm_packs_epi32(s0, s1));
  for (int i = 0; i < 2 * kCh; ++i) out[kCh * k + i] = v[i];
}

template <class T>
void LinearRowH3_P4(const T* row, std::int32_t width, std::int32_t pixelStride,
                    const std::int32_t* colOfs, const LinearWeight_P4<T>* colWeight,
                    LinearBuf_P4<T>* out) {
  // 8u and 16u take the second pixel four elements on at stride 4, else
  // three; 32f takes it one pixel stride on.
  const std::int32_t next = std::is_same_v<T, float> ? pixelStride : (pixelStride == 4 ? 4 : 3);
  std::int32_t k = 0;
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    for (; k + 2 <= width; k += 2) LinearPair8u<3>(row, next, colOfs, colWeight, k, out);
  }
  for (; k < width; ++k) LinearColumn<T, 3>(row + colOfs[k], next, colWeight, k, out + 3 * k);
}

template <class T>
void LinearRowH4_P4(const T* row, std::int32_t width, const std::int32_t* colOfs,
                    const LinearWeight_P4<T>* colWeight, LinearBuf_P4<T>* out) {
  std::int32_t k = 0;
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    for (; k + 2 <= width; k += 2) LinearPair8u<4>(row, 4, colOfs, colWeight, k, out);
  }
  for (; k < width; ++k) LinearColumn<T, 4>(row + colOfs[k], 4, colWeight, k, out + 4 * k);
}

template <class T>
void LinearBlendV_P4(T* dst, std::int32_t count, LinearWeight_P4<T> w, const LinearBuf_P4<T>* upper,
                     const LinearBuf_P4<T>* lower) {
  std::int32_t k = 0;
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    const __m128i weights = _mm_set1_epi32((std::int32_t{w} << 16) | (16384 - w));
    const __m128i round = _mm_set1_epi32(524288);
    for (; k + 8 <= count; k += 8) {
      const __m128i u = _mm_load_si128(reinterpret_cast<const __m128i*>(upper + k));
      const __m128i l = _mm_load_si128(reinterpret_cast<const __m128i*>(lower + k));
      const __m128i lo = _mm_srai_epi32(
          _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(u, l), weights), round), 20);
      const __m128i hi = _mm_srai_epi32(
          _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(u, l), weights), round), 20);
      const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + k), packed);
    }
    for (; k < count; ++k) dst[k] = V8u(upper[k], lower[k], w);
  } else if constexpr (std::is_same_v<T, std::uint16_t>) {
    const std::uint16_t wl = static_cast<std::uint16_t>(w);
    const __m128i wu = _mm_set1_epi16(static_cast<std::int16_t>(16384 - wl));
    const __m128i wv = _mm_set1_epi16(static_cast<std::int16_t>(wl));
    const __m128i round = _mm_set1_epi32(8192);
    for (; k + 8 <= count; k += 8) {
      const __m128i u = _mm_load_si128(reinterpret_cast<const __m128i*>(upper + k));
      const __m128i l = _mm_load_si128(reinterpret_cast<const __m128i*>(lower + k));
      __m128i ul, uh, ll, lh;
      MulU16(u, wu, ul, uh);
      MulU16(l, wv, ll, lh);
      const __m128i lo = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(ul, ll), round), 14);
      const __m128i hi = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(uh, lh), round), 14);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), PackU32ToU16(lo, hi));
    }
    for (; k < count; ++k) dst[k] = V16u(upper[k], lower[k], wl);
  } else {
    const float invScalar = 1.0f - w;
    const __m128 inv = _mm_set1_ps(invScalar);
    const __m128 wv = _mm_set1_ps(w);
    for (; k + 4 <= count; k += 4) {
      const __m128 u = _mm_load_ps(upper + k);
      const __m128 l = _mm_load_ps(lower + k);
      _mm_storeu_ps(dst + k, _mm_add_ps(_mm_mul_ps(u, inv), _mm_mul_ps(l, wv)));
    }
    for (; k < count; ++k) dst[k] = V32f(upper[k], lower[k], w);
  }
}

template <class T>
void LinearBlendVA4_P4(T* dst, std::int32_t pixels, LinearWeight_P4<T> w,
                       const LinearBuf_P4<T>* upper, const LinearBuf_P4<T>* lower) {
  std::int32_t p = 0;
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    // Two pixels per step: six values (the loads reach two values further,
    // into the buffers' slack).
    const __m128i weights = _mm_set1_epi32((std::int32_t{w} << 16) | (16384 - w));
    const __m128i round = _mm_set1_epi32(524288);
    for (; p + 2 <= pixels; p += 2) {
      const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 3 * p));
      const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 3 * p));
      const __m128i lo = _mm_srai_epi32(
          _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(u, l), weights), round), 20);
      const __m128i hi = _mm_srai_epi32(
          _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(u, l), weights), round), 20);
      alignas(16) std::uint8_t v[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(v),
                      _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128()));
      T* d = dst + 4 * p;
      d[0] = v[0];
      d[1] = v[1];
      d[2] = v[2];
      d[4] = v[3];
      d[5] = v[4];
      d[6] = v[5];
    }
  }
  for (; p < pixels; ++p) {
    for (int c = 0; c < 3; ++c) {
      const std::int32_t k = 3 * p + c;
      if constexpr (std::is_same_v<T, std::uint8_t>) {
        dst[4 * p + c] = V8u(upper[k], lower[k], w);
      } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        dst[4 * p + c] = V16u(upper[k], lower[k], static_cast<std::uint16_t>(w));
      } else {
        dst[4 * p + c] = V32f(upper[k], lower[k], w);
      }
    }
  }
}

template <class T, bool kMulti>
void LinearRows_P4(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,
                   std::int32_t width, std::int32_t height, const std::int32_t* rowOfs,
                   const std::int32_t* colOfs, const void* rowWeight, const void* colWeight,
                   void* buffer0, void* buffer1, std::int32_t pixelStride, std::int32_t channels) {
  using B = LinearBuf_P4<T>;
  using W = LinearWeight_P4<T>;
  const T* s = static_cast<const T*>(src);
  T* d = static_cast<T*>(dst);
  const W* rw = static_cast<const W*>(rowWeight);
  const W* cw = static_cast<const W*>(colWeight);
  const bool three = kMulti && channels == 3;
  const bool packed = !kMulti || pixelStride == channels;
  const std::int32_t values = kMulti ? width * channels : width;
  auto filter = [&](const T* row, B* out) {
    if constexpr (!kMulti) {
      LinearRowH1_P4<T>(row, width, colOfs, cw, out);
    } else if (three) {
      LinearRowH3_P4<T>(row, width, pixelStride, colOfs, cw, out);
    } else {
      LinearRowH4_P4<T>(row, width, colOfs, cw, out);
    }
  };
  B* upper = static_cast<B*>(buffer0);
  B* lower = static_cast<B*>(buffer1);
  filter(s, lower);
  std::int64_t last = std::int64_t{rowOfs[0]} - 1;
  for (std::int32_t i = 0; i < height; ++i) {
    const std::int64_t o = rowOfs[i];
    if (o > last) {
      B* t = upper;
      upper = lower;
      lower = t;
      filter(s + o + srcStep, lower);
      if (o > last + srcStep) filter(s + o, upper);
      last = o;
    }
    T* out = d + std::int64_t{i} * dstStep;
    if (packed) {
      LinearBlendV_P4<T>(out, values, rw[i], upper, lower);
    } else {
      LinearBlendVA4_P4<T>(out, width, rw[i], upper, lower);
    }
  }
}

#define P4_LINEAR(T)                                                                               \
  template void LinearRows_P4<T, true>(const void*, void*, std::int32_t, std::int32_t,             \
                                       std::int32_t, std::int32_t, const std::int32_t*,            \
                                       const std::int32_t*, const void*, const void*, void*,       \
                                       void*, std::int32_t, std::int32_t);                         \
  template void LinearRows_P4<T, false>(const void*, void*, std::int32_t, std::int32_t,            \
                                        std::int32_t, std::int32_t, const std::int32_t*,           \
                                        const std::int32_t*, const void*, const void*, void*,      \
                                        void*, std::int32_t, std::int32_t);                        \
  template void LinearRowH1_P4<T>(const T*, std::int32_t, const std::int32_t*,                     \
                                  const LinearWeight_P4<T>*, LinearBuf_P4<T>*);                    \
  template void LinearRowH3_P4<T>(const T*, std::int32_t, std::int32_t, const std::int32_t*,       \
                                  const LinearWeight_P4<T>*, LinearBuf_P4<T>*);                    \
  template void LinearRowH4_P4<T>(const T*, std::int32_t, const std::int32_t*,                     \
                                  const LinearWeight_P4<T>*, LinearBuf_P4<T>*);                    \
  template void LinearBlendV_P4<T>(T*, std::int32_t, LinearWeight_P4<T>, const LinearBuf_P4<T>*,   \
                                   const LinearBuf_P4<T>*);                                        \
  template void LinearBlendVA4_P4<T>(T*, std::int32_t, LinearWeight_P4<T>, const LinearBuf_P4<T>*, \
                                     const LinearBuf_P4<T>*);
P4_LINEAR(std::uint8_t)
P4_LINEAR(std::uint16_t)
P4_LINEAR(float)
#undef P4_LINEAR

}  // namespace imaging::p4
