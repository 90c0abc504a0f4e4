// Linear kernels and row filters. 8u and 16u filter in plain 32-bit integer
// arithmetic; 32f in single precision, four-wide where a row is contiguous.
#include <immintrin.h>

#include <cstdint>
#include <type_traits>
#include <utility>

#include "variant2/kernels.h"

namespace ResizeVariant2 {
namespace {

// Integer horizontal pass: n values per pixel from the left pixel and the
// one `stride` samples further; (pL wL + pR wR + round) >> shift.
template <std::uint32_t Round, int Shift, class T, class F>
void LinearRowInt(const T* src, std::int32_t width, std::int32_t stride, int n,
                  const std::int32_t* colIdx, const std::uint16_t* coef, F* out) {
  for (std::int32_t j = 0; j < width; ++j, out += n) {
    const T* l = src + colIdx[j];
    const T* r = l + stride;
    const std::uint32_t wl = coef[2 * j];
    const std::uint32_t wr = coef[2 * j + 1];
    for (int c = 0; c < n; ++c) {
      out[c] = static_cast<F>((l[c] * wl + r[c] * wr + Round) >> Shift);
    }
  }
}

// Integer vertical blend of `count` values, destination values `n` apart
// in groups of `n` (n = 3 with advance 4 is the three-of-four layout).
template <std::uint32_t Round, int Shift, class T, class F>
void LinearBlendInt(T* dst, std::int32_t pixels, int n, int advance, std::uint16_t wy,
                    const F* upper, const F* lower) {
  const std::uint32_t wl = wy;
  const std::uint32_t wu = 16384u - wl;
  for (std::int32_t j = 0; j < pixels; ++j, dst += advance, upper += n, lower += n) {
    for (int c = 0; c < n; ++c) {
      const std::uint32_t hu = static_cast<std::uint16_t>(upper[c]);
      const std::uint32_t hl = static_cast<std::uint16_t>(lower[c]);
      dst[c] = static_cast<T>((hu * wu + hl * wl + Round) >> Shift);
    }
  }
}

float LinearValue(float l, float r, float t) {
  const float d = r - l;
  const float p = d * t;
  return l + p;
}

template <class Filter, class Blend, class T, class F>
void LinearRowsDriver(const T* src, T* dst, std::int32_t srcStep, std::int32_t dstStep,
                      std::int32_t height, const std::int32_t* rowIdx, F* buf1, F* buf2,
                      Filter filter, Blend blend) {
  filter(src, buf2);
  std::int64_t cached = std::int64_t{rowIdx[0]} - 1;
  F* upper = buf1;
  F* lower = buf2;
  for (std::int32_t i = 0; i < height; ++i, dst += dstStep) {
    const std::int32_t v = rowIdx[i];
    if (v > cached) {
      std::swap(upper, lower);
      filter(src + v + srcStep, lower);
      if (v > cached + srcStep) filter(src + v, upper);
      cached = v;
    }
    blend(dst, i, upper, lower);
  }
}

}  // namespace

void ResizeLinearRowH1(const std::uint8_t* src, std::int32_t width, const std::int32_t* colIdx,
                       const std::uint16_t* colCoef, std::int16_t* out) {
  LinearRowInt<128, 8>(src, width, 1, 1, colIdx, colCoef, out);
}
void ResizeLinearRowH4(const std::uint8_t* src, std::int32_t width, const std::int32_t* colIdx,
                       const std::uint16_t* colCoef, std::int16_t* out) {
  LinearRowInt<128, 8>(src, width, 4, 4, colIdx, colCoef, out);
}
void ResizeLinearRowH3(const std::uint8_t* src, std::int32_t width, std::int32_t pixelStride,
                       const std::int32_t* colIdx, const std::uint16_t* colCoef,
                       std::int16_t* out) {
  LinearRowInt<128, 8>(src, width, pixelStride, 3, colIdx, colCoef, out);
}
void ResizeLinearBlendV(std::uint8_t* dst, std::int32_t count, std::uint16_t wy,
                        const std::int16_t* upper, const std::int16_t* lower) {
  LinearBlendInt<0x80000, 20>(dst, count, 1, 1, wy, upper, lower);
}
void ResizeLinearBlendV3in4(std::uint8_t* dst, std::int32_t width, std::uint16_t wy,
                            const std::int16_t* upper, const std::int16_t* lower) {
  LinearBlendInt<0x80000, 20>(dst, width, 3, 4, wy, upper, lower);
}

void ResizeLinearRowH1_16u(const std::uint16_t* src, std::int32_t width, const std::int32_t* colIdx,
                           const std::uint16_t* colCoef, std::uint16_t* out) {
  LinearRowInt<8192, 14>(src, width, 1, 1, colIdx, colCoef, out);
}
void ResizeLinearRowH4_16u(const std::uint16_t* src, std::int32_t width, const std::int32_t* colIdx,
                           const std::uint16_t* colCoef, std::uint16_t* out) {
  LinearRowInt<8192, 14>(src, width, 4, 4, colIdx, colCoef, out);
}
void ResizeLinearRowH3_16u(const std::uint16_t* src, std::int32_t width, std::int32_t pixelStride,
                           const std::int32_t* colIdx, const std::uint16_t* colCoef,
                           std::uint16_t* out) {
  LinearRowInt<8192, 14>(src, width, pixelStride, 3, colIdx, colCoef, out);
}
void ResizeLinearBlendV_16u(std::uint16_t* dst, std::int32_t count, std::uint16_t wy,
                            const std::uint16_t* upper, const std::uint16_t* lower) {
  LinearBlendInt<8192, 14>(dst, count, 1, 1, wy, upper, lower);
}
void ResizeLinearBlendV3in4_16u(std::uint16_t* dst, std::int32_t width, std::uint16_t wy,
                                const std::uint16_t* upper, const std::uint16_t* lower) {
  LinearBlendInt<8192, 14>(dst, width, 3, 4, wy, upper, lower);
}

void ResizeLinearRowH1_32f(const float* src, std::int32_t width, const std::int32_t* colIdx,
                           const float* colCoef, float* out) {
  std::int32_t j = 0;
  for (; j + 4 <= width; j += 4) {
    const std::int32_t* c = colIdx + j;
    const __m128 l = _mm_setr_ps(src[c[0]], src[c[1]], src[c[2]], src[c[3]]);
    const __m128 r = _mm_setr_ps(src[c[0] + 1], src[c[1] + 1], src[c[2] + 1], src[c[3] + 1]);
    const __m128 t = _mm_loadu_ps(colCoef + j);
    _mm_storeu_ps(out + j, _mm_add_ps(l, _mm_mul_ps(_mm_sub_ps(r, l), t)));
  }
  for (; j < width; ++j) out[j] = LinearValue(src[colIdx[j]], src[colIdx[j] + 1], colCoef[j]);
}

namespace {
void LinearRowPixels32f(const float* src, std::int32_t width, std::int32_t stride, int n,
                        const std::int32_t* colIdx, const float* colCoef, float* out) {
  for (std::int32_t j = 0; j < width; ++j, out += n) {
    const float* l = src + colIdx[j];
    for (int c = 0; c < n; ++c) out[c] = LinearValue(l[c], l[stride + c], colCoef[j]);
  }
}
float BlendValue(float u, float l, float ow, float wy) {
  const float a = u * ow;
  const float b = l * wy;
  return a + b;
}
}  // namespace

void ResizeLinearRowH4_32f(const float* src, std::int32_t width, const std::int32_t* colIdx,
                           const float* colCoef, float* out) {
  LinearRowPixels32f(src, width, 4, 4, colIdx, colCoef, out);
}
void ResizeLinearRowH3_32f(const float* src, std::int32_t width, std::int32_t pixelStride,
                           const std::int32_t* colIdx, const float* colCoef, float* out) {
  LinearRowPixels32f(src, width, pixelStride, 3, colIdx, colCoef, out);
}

void ResizeLinearBlendV_32f(float* dst, std::int32_t count, float wy, const float* upper,
                            const float* lower) {
  const float ow = 1.0f - wy;
  const __m128 vow = _mm_set1_ps(ow);
  const __m128 vwy = _mm_set1_ps(wy);
  const bool aligned = (reinterpret_cast<std::uintptr_t>(dst) & 15) == 0;
  std::int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(upper + i), vow),
                                _mm_mul_ps(_mm_loadu_ps(lower + i), vwy));
    if (aligned) {
      _mm_store_ps(dst + i, v);
    } else {
      _mm_storeu_ps(dst + i, v);
    }
  }
  for (; i < count; ++i) dst[i] = BlendValue(upper[i], lower[i], ow, wy);
}
void ResizeLinearBlendV3in4_32f(float* dst, std::int32_t width, float wy, const float* upper,
                                const float* lower) {
  const float ow = 1.0f - wy;
  for (std::int32_t j = 0; j < width; ++j, dst += 4, upper += 3, lower += 3) {
    for (int c = 0; c < 3; ++c) dst[c] = BlendValue(upper[c], lower[c], ow, wy);
  }
}

// Kernels. Row weights are Q14 16-bit values (8u, 16u) or floats (32f).
namespace {

template <class T, class F, class W, class RowH1, class RowH3, class RowH4, class BlendV,
          class Blend3in4>
void LinearRowsImpl(bool oneChannel, const void* src, void* dst, std::int32_t srcStep,
                    std::int32_t dstStep, std::int32_t width, std::int32_t height,
                    const std::int32_t* rowIdx, const std::int32_t* colIdx, const void* rowCoef,
                    const void* colCoef, void* buf1, void* buf2, std::int32_t pixelStride,
                    std::int32_t channels, RowH1 h1, RowH3 h3, RowH4 h4, BlendV bv, Blend3in4 b34) {
  const auto* wy = static_cast<const W*>(rowCoef);
  using C = std::conditional_t<std::is_same_v<T, float>, float, std::uint16_t>;
  const auto* coef = static_cast<const C*>(colCoef);
  auto filter = [&](const T* row, F* out) {
    if (oneChannel) {
      h1(row, width, colIdx, coef, out);
    } else if (channels == 3) {
      h3(row, width, pixelStride, colIdx, coef, out);
    } else {
      h4(row, width, colIdx, coef, out);
    }
  };
  auto blend = [&](T* d, std::int32_t i, const F* upper, const F* lower) {
    if (oneChannel) {
      bv(d, width, wy[i], upper, lower);
    } else if (pixelStride == channels) {
      bv(d, width * channels, wy[i], upper, lower);
    } else {
      b34(d, width, wy[i], upper, lower);
    }
  };
  LinearRowsDriver(static_cast<const T*>(src), static_cast<T*>(dst), srcStep, dstStep, height,
                   rowIdx, static_cast<F*>(buf1), static_cast<F*>(buf2), filter, blend);
}

}  // namespace

#define NVR_V2_LINEAR_DEF(name, one, T, F, W, sfx)                                              \
  void name(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,             \
            std::int32_t width, std::int32_t height, const std::int32_t* rowIdx,                \
            const std::int32_t* colIdx, const void* rowCoef, const void* colCoef, void* buf1,   \
            void* buf2, std::int32_t pixelStride, std::int32_t channels) {                      \
    LinearRowsImpl<T, F, W>(                                                                    \
        one, src, dst, srcStep, dstStep, width, height, rowIdx, colIdx, rowCoef, colCoef, buf1, \
        buf2, pixelStride, channels, ResizeLinearRowH1##sfx, ResizeLinearRowH3##sfx,            \
        ResizeLinearRowH4##sfx, ResizeLinearBlendV##sfx, ResizeLinearBlendV3in4##sfx);          \
  }
NVR_V2_LINEAR_DEF(ResizeLinearRows, false, std::uint8_t, std::int16_t, std::uint16_t, )
NVR_V2_LINEAR_DEF(ResizeLinearRows_16u, false, std::uint16_t, std::uint16_t, std::uint16_t, _16u)
NVR_V2_LINEAR_DEF(ResizeLinearRows_32f, false, float, float, float, _32f)
NVR_V2_LINEAR_DEF(ResizeLinearRowsC1, true, std::uint8_t, std::int16_t, std::uint16_t, )
NVR_V2_LINEAR_DEF(ResizeLinearRowsC1_16u, true, std::uint16_t, std::uint16_t, std::uint16_t, _16u)
NVR_V2_LINEAR_DEF(ResizeLinearRowsC1_32f, true, float, float, float, _32f)
#undef NVR_V2_LINEAR_DEF

}  // namespace ResizeVariant2
