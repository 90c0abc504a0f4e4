// Variant 3: linear kernels and their row filters. 8-bit rows are filtered
// into 16-bit values with six fraction bits and blended in 32-bit integer
// sums; 16-bit rows keep their sample scale; float rows use single
// precision.
#include <emmintrin.h>

#include <cstdint>
#include <utility>

#include "variant3/variant3.h"

namespace ResizeVariant3 {
namespace {

// The two-buffer cache of filtered rows: each source row is filtered at
// most once per run of destination rows that use it.
template <class T, class B, class Pass, class Blend>
void LinearRows(const void* src, void* dst, int srcStep, int dstStep, int height,
                const int32_t* rowIndex, void* buffer1, void* buffer2, Pass pass, Blend blend) {
  const T* s = static_cast<const T*>(src);
  T* d = static_cast<T*>(dst);
  B* upper = static_cast<B*>(buffer1);
  B* lower = static_cast<B*>(buffer2);
  pass(s, lower);
  int cached = rowIndex[0] - 1;
  for (int i = 0; i < height; ++i, d += dstStep) {
    const int v = rowIndex[i];
    if (v > cached) {
      std::swap(upper, lower);
      pass(s + v + srcStep, lower);
      if (v > cached + srcStep) pass(s + v, upper);
      cached = v;
    }
    blend(d, i, upper, lower);
  }
}

// Horizontal pass of `channels` samples per pixel, pixels `stride` apart.
template <class T, class B, class Mix>
void LinearPass(const T* src, int width, int stride, int channels, const int32_t* columnIndex,
                Mix mix, B* out) {
  for (int j = 0; j < width; ++j) {
    const T* left = src + columnIndex[j];
    for (int c = 0; c < channels; ++c) out[j * channels + c] = mix(j, left[c], left[c + stride]);
  }
}

inline int16_t Mix8u(const int16_t* pair, uint8_t l, uint8_t r) {
  return static_cast<int16_t>((l * pair[0] + r * pair[1] + 128) >> 8);
}
inline uint16_t Mix16u(const int16_t* pair, uint16_t l, uint16_t r) {
  const uint32_t sum = static_cast<uint32_t>(l) * static_cast<uint16_t>(pair[0]) +
                       static_cast<uint32_t>(r) * static_cast<uint16_t>(pair[1]) + 8192u;
  return static_cast<uint16_t>(sum >> 14);
}
inline float Mix32f(float t, float l, float r) { return l + (r - l) * t; }

inline uint8_t Blend8u(int wy, int16_t u, int16_t l) {
  return static_cast<uint8_t>((u * (16384 - wy) + l * wy + 0x80000) >> 20);
}
inline uint16_t Blend16u(int wy, uint16_t u, uint16_t l) {
  const uint32_t sum = static_cast<uint32_t>(u) * static_cast<uint32_t>(16384 - wy) +
                       static_cast<uint32_t>(l) * static_cast<uint32_t>(wy) + 8192u;
  return static_cast<uint16_t>(sum >> 14);
}
inline float Blend32f(float oneMinus, float wy, float u, float l) { return u * oneMinus + l * wy; }

// Three filtered values per pixel into samples 0 to 2 of four-sample pixels.
template <class T, class B, class F>
void Blend3in4(T* dst, int count, const B* upper, const B* lower, F f) {
  for (int j = 0; j < count; ++j) {
    for (int c = 0; c < 3; ++c) dst[4 * j + c] = f(upper[3 * j + c], lower[3 * j + c]);
  }
}

}  // namespace

void ResizeLinearRowH1(const uint8_t* src, int width, const int32_t* columnIndex,
                       const int16_t* columnCoef, int16_t* out) {
  const __m128i round = _mm_set1_epi32(128);
  int j = 0;
  // Eight columns per step: (left, right) sample pairs against their weight
  // pairs in one multiply-add each.
  for (; j + 8 <= width; j += 8) {
    __m128i sums[2];
    for (int h = 0; h < 2; ++h) {
      const int* ix = columnIndex + j + 4 * h;
      const __m128i samples =
          _mm_setr_epi16(src[ix[0]], src[ix[0] + 1], src[ix[1]], src[ix[1] + 1], src[ix[2]],
                         src[ix[2] + 1], src[ix[3]], src[ix[3] + 1]);
      const __m128i weights =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnCoef + 2 * (j + 4 * h)));
      sums[h] = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(samples, weights), round), 8);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packs_epi32(sums[0], sums[1]));
  }
  for (; j < width; ++j) {
    const uint8_t* p = src + columnIndex[j];
    out[j] = Mix8u(columnCoef + 2 * j, p[0], p[1]);
  }
}

void ResizeLinearRowH4(const uint8_t* src, int width, const int32_t* columnIndex,
                       const int16_t* columnCoef, int16_t* out) {
  LinearPass(src, width, 4, 4, columnIndex,
             [&](int j, uint8_t l, uint8_t r) { return Mix8u(columnCoef + 2 * j, l, r); }, out);
}

void ResizeLinearRowH3(const uint8_t* src, int width, int pixelStride, const int32_t* columnIndex,
                       const int16_t* columnCoef, int16_t* out) {
  LinearPass(src, width, pixelStride == 4 ? 4 : 3, 3, columnIndex,
             [&](int j, uint8_t l, uint8_t r) { return Mix8u(columnCoef + 2 * j, l, r); }, out);
}

void ResizeLinearRowH1_16u(const uint16_t* src, int width, const int32_t* columnIndex,
                           const int16_t* columnCoef, uint16_t* out) {
  LinearPass(src, width, 1, 1, columnIndex,
             [&](int j, uint16_t l, uint16_t r) { return Mix16u(columnCoef + 2 * j, l, r); }, out);
}

void ResizeLinearRowH4_16u(const uint16_t* src, int width, const int32_t* columnIndex,
                           const int16_t* columnCoef, uint16_t* out) {
  LinearPass(src, width, 4, 4, columnIndex,
             [&](int j, uint16_t l, uint16_t r) { return Mix16u(columnCoef + 2 * j, l, r); }, out);
}

void ResizeLinearRowH3_16u(const uint16_t* src, int width, int pixelStride,
                           const int32_t* columnIndex, const int16_t* columnCoef, uint16_t* out) {
  LinearPass(src, width, pixelStride == 4 ? 4 : 3, 3, columnIndex,
             [&](int j, uint16_t l, uint16_t r) { return Mix16u(columnCoef + 2 * j, l, r); }, out);
}

void ResizeLinearRowH1_32f(const float* src, int width, const int32_t* columnIndex,
                           const float* columnCoef, float* out) {
  LinearPass(src, width, 1, 1, columnIndex,
             [&](int j, float l, float r) { return Mix32f(columnCoef[j], l, r); }, out);
}

void ResizeLinearRowH4_32f(const float* src, int width, const int32_t* columnIndex,
                           const float* columnCoef, float* out) {
  LinearPass(src, width, 4, 4, columnIndex,
             [&](int j, float l, float r) { return Mix32f(columnCoef[j], l, r); }, out);
}

void ResizeLinearRowH3_32f(const float* src, int width, int pixelStride,
                           const int32_t* columnIndex, const float* columnCoef, float* out) {
  LinearPass(src, width, pixelStride == 4 ? 4 : 3, 3, columnIndex,
             [&](int j, float l, float r) { return Mix32f(columnCoef[j], l, r); }, out);
}

void ResizeLinearBlendV(uint8_t* dst, int count, int rowWeight, const int16_t* upper,
                        const int16_t* lower) {
  const __m128i weights = _mm_set1_epi32(static_cast<int>(
      (static_cast<uint32_t>(rowWeight) << 16) | static_cast<uint32_t>(16384 - rowWeight)));
  const __m128i round = _mm_set1_epi32(0x80000);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
    const __m128i lo =
        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(u, l), weights), round), 20);
    const __m128i hi =
        _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(u, l), weights), round), 20);
    const __m128i words = _mm_packs_epi32(lo, hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(words, words));
  }
  for (; i < count; ++i) dst[i] = Blend8u(rowWeight, upper[i], lower[i]);
}

void ResizeLinearBlendV3in4(uint8_t* dst, int count, int rowWeight, const int16_t* upper,
                            const int16_t* lower) {
  Blend3in4(dst, count, upper, lower,
            [&](int16_t u, int16_t l) { return Blend8u(rowWeight, u, l); });
}

void ResizeLinearBlendV_16u(uint16_t* dst, int count, int rowWeight, const uint16_t* upper,
                            const uint16_t* lower) {
  const __m128i wu = _mm_set1_epi16(static_cast<int16_t>(16384 - rowWeight));
  const __m128i wl = _mm_set1_epi16(static_cast<int16_t>(rowWeight));
  const __m128i round = _mm_set1_epi32(8192);
  const __m128i bias32 = _mm_set1_epi32(32768);
  const __m128i bias16 = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + i));
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + i));
    // 32-bit unsigned products from the low and high halves of the 16-bit
    // multiplies.
    const __m128i uLo = _mm_mullo_epi16(u, wu), uHi = _mm_mulhi_epu16(u, wu);
    const __m128i lLo = _mm_mullo_epi16(l, wl), lHi = _mm_mulhi_epu16(l, wl);
    __m128i a = _mm_add_epi32(_mm_unpacklo_epi16(uLo, uHi), _mm_unpacklo_epi16(lLo, lHi));
    __m128i b = _mm_add_epi32(_mm_unpackhi_epi16(uLo, uHi), _mm_unpackhi_epi16(lLo, lHi));
    a = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(a, round), 14), bias32);
    b = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(b, round), 14), bias32);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_add_epi16(_mm_packs_epi32(a, b), bias16));
  }
  for (; i < count; ++i) dst[i] = Blend16u(rowWeight, upper[i], lower[i]);
}

void ResizeLinearBlendV3in4_16u(uint16_t* dst, int count, int rowWeight, const uint16_t* upper,
                                const uint16_t* lower) {
  Blend3in4(dst, count, upper, lower,
            [&](uint16_t u, uint16_t l) { return Blend16u(rowWeight, u, l); });
}

void ResizeLinearBlendV_32f(float* dst, int count, float rowWeight, const float* upper,
                            const float* lower) {
  const float oneMinus = 1.0f - rowWeight;
  for (int i = 0; i < count; ++i) dst[i] = Blend32f(oneMinus, rowWeight, upper[i], lower[i]);
}

void ResizeLinearBlendV3in4_32f(float* dst, int count, float rowWeight, const float* upper,
                                const float* lower) {
  const float oneMinus = 1.0f - rowWeight;
  Blend3in4(dst, count, upper, lower,
            [&](float u, float l) { return Blend32f(oneMinus, rowWeight, u, l); });
}

namespace {

// The multi-channel kernels: RowH3 for three channels, RowH4 otherwise;
// BlendV when stride and channel count agree, BlendV3in4 otherwise.
template <class T, class B, class C, class RowW, class H1, class H3, class H4, class V, class V34>
void LinearRowsKernel(const void* src, void* dst, int srcStep, int dstStep, int width, int height,
                  const int32_t* rowIndex, const int32_t* columnIndex, const void* rowCoef,
                  const void* columnCoef, void* buffer1, void* buffer2, int pixelStride,
                  int channels, bool oneChannel, H1 h1, H3 h3, H4 h4, V v, V34 v34) {
  const C* cc = static_cast<const C*>(columnCoef);
  const RowW* rw = static_cast<const RowW*>(rowCoef);
  auto pass = [&](const T* row, B* out) {
    if (oneChannel) {
      h1(row, width, columnIndex, cc, out);
    } else if (channels == 3) {
      h3(row, width, pixelStride, columnIndex, cc, out);
    } else {
      h4(row, width, columnIndex, cc, out);
    }
  };
  auto blend = [&](T* d, int i, const B* upper, const B* lower) {
    if (oneChannel) {
      v(d, width, rw[i], upper, lower);
    } else if (pixelStride == channels) {
      v(d, width * channels, rw[i], upper, lower);
    } else {
      v34(d, width, rw[i], upper, lower);
    }
  };
  LinearRows<T, B>(src, dst, srcStep, dstStep, height, rowIndex, buffer1, buffer2, pass, blend);
}

}  // namespace

#define V3_LINEAR_KERNEL(name, sfx, T, B, C, RowW, one)                                    \
  void name(const void* src, void* dst, int srcStep, int dstStep, int width, int height,  \
            const int32_t* rowIndex, const int32_t* columnIndex, const void* rowCoef,     \
            const void* columnCoef, void* buffer1, void* buffer2, int pixelStride,        \
            int channels) {                                                                \
    LinearRowsKernel<T, B, C, RowW>(src, dst, srcStep, dstStep, width, height, rowIndex,       \
                                columnIndex, rowCoef, columnCoef, buffer1, buffer2,        \
                                pixelStride, channels, one, ResizeLinearRowH1##sfx,        \
                                ResizeLinearRowH3##sfx, ResizeLinearRowH4##sfx,            \
                                ResizeLinearBlendV##sfx, ResizeLinearBlendV3in4##sfx);     \
  }
V3_LINEAR_KERNEL(ResizeLinearRows, , uint8_t, int16_t, int16_t, uint16_t, false)
V3_LINEAR_KERNEL(ResizeLinearRows_16u, _16u, uint16_t, uint16_t, int16_t, uint16_t, false)
V3_LINEAR_KERNEL(ResizeLinearRows_32f, _32f, float, float, float, float, false)
V3_LINEAR_KERNEL(ResizeLinearRowsC1, , uint8_t, int16_t, int16_t, uint16_t, true)
V3_LINEAR_KERNEL(ResizeLinearRowsC1_16u, _16u, uint16_t, uint16_t, int16_t, uint16_t, true)
V3_LINEAR_KERNEL(ResizeLinearRowsC1_32f, _32f, float, float, float, float, true)
#undef V3_LINEAR_KERNEL

}  // namespace ResizeVariant3
