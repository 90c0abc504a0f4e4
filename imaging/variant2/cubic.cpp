// Cubic kernels and row filters: the cubic through four samples in Newton
// forward-difference form, in single precision, in fixed evaluation orders.
// Four-wide routines use single-precision vectors; trailing samples are
// scalar and converted to integers on the x87 unit.
#include <immintrin.h>

#include <cstdint>
#include <type_traits>
#include <utility>

#include "variant2/kernels.h"
#include "variant2/x87.h"

namespace ResizeVariant2 {
namespace {

// The single-precision value one unit in the last place below 1/3.
constexpr float kThird = 0.3333333134651184f;

template <class T>
constexpr std::int32_t kMaxSample = std::is_same_v<T, std::uint8_t> ? 255 : 65535;

// Scalar coefficients: B = (t (1 + t)) 0.5, C3 = ((t - 1) B) / 3.
struct ScalarCoef {
  float tp1, b, c3;
  explicit ScalarCoef(float t) {
    tp1 = t + 1.0f;
    const float onePlusT = 1.0f + t;
    const float tt = t * onePlusT;
    b = tt * 0.5f;
    const float tm1 = t + -1.0f;
    const float c = tm1 * b;
    c3 = c / 3.0f;
  }
};

enum class Third { kHorizontal, kVertical };

// Orders S-h (horizontal) and S-v (vertical).
template <Third O>
float CubicScalar(const ScalarCoef& k, float xm, float x0, float x1, float x2) {
  const float d1 = x0 - xm;
  const float d2 = (x1 - x0) - d1;
  float d3;
  if constexpr (O == Third::kHorizontal) {
    const float x11 = x1 + x1;
    d3 = ((x0 - x11) + x2) - d2;
  } else {
    d3 = (((x2 - x1) - x1) + x0) - d2;
  }
  const float e3 = k.c3 * d3;
  const float e2 = k.b * d2;
  const float e1 = k.tp1 * d1;
  return ((xm + e3) + e2) + e1;
}

// Order S' (three-of-four float blend).
float CubicScalarPrime(const ScalarCoef& k, float xm, float x0, float x1, float x2) {
  const float d1 = x0 - xm;
  const float d2 = (x1 - d1) - x0;
  const float d3 = (((x2 - d2) - x1) - x1) + x0;
  const float e3 = k.c3 * d3;
  const float e2 = k.b * d2;
  const float e1 = k.tp1 * d1;
  return ((e3 + e2) + e1) + xm;
}

// Vector orders G (horizontal) and V (vertical).
enum class VecOrder { kG, kV };

template <VecOrder O>
__m128 CubicVector(__m128 t, __m128 xm, __m128 x0, __m128 x1, __m128 x2) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 third = _mm_set1_ps(kThird);
  const __m128 tp1 = _mm_add_ps(t, one);
  const __m128 b = _mm_mul_ps(_mm_mul_ps(t, _mm_set1_ps(0.5f)), tp1);
  const __m128 tm1 = _mm_sub_ps(t, one);
  __m128 c3;
  const __m128 d1 = _mm_sub_ps(x0, xm);
  const __m128 d2 = _mm_sub_ps(_mm_sub_ps(x1, x0), d1);
  __m128 d3;
  if constexpr (O == VecOrder::kG) {
    c3 = _mm_mul_ps(tm1, _mm_mul_ps(b, third));
    d3 = _mm_add_ps(_mm_sub_ps(_mm_sub_ps(x2, x1), x1), _mm_sub_ps(x0, d2));
  } else {
    c3 = _mm_mul_ps(_mm_mul_ps(tm1, third), b);
    d3 = _mm_add_ps(_mm_sub_ps(x2, d2), _mm_sub_ps(_mm_sub_ps(x0, x1), x1));
  }
  const __m128 e1 = _mm_mul_ps(tp1, d1);
  const __m128 e2 = _mm_mul_ps(b, d2);
  const __m128 e3 = _mm_mul_ps(c3, d3);
  return _mm_add_ps(_mm_add_ps(xm, e1), _mm_add_ps(e2, e3));
}

// Horizontal four-wide pass over pixels 0 .. n-1, channel by channel: tap k
// of pixel j, channel c at colIdx[j] + c + (k - 1) stride; `values` floats
// per pixel in the output.
template <class T>
void CubicRowQuad(const T* src, std::int32_t n, std::int32_t stride, int values,
                  const std::int32_t* colIdx, const float* coef, float* out) {
  for (int c = 0; c < values; ++c) {
    for (std::int32_t j = 0; j < n; j += 4) {
      float tap[4][4];  // [pixel][tap], transposed below into [tap][pixel]
      for (int p = 0; p < 4; ++p) {
        const T* s = src + colIdx[j + p] + c;
        for (int k = 0; k < 4; ++k) tap[p][k] = static_cast<float>(s[(k - 1) * stride]);
      }
      __m128 r0 = _mm_loadu_ps(tap[0]), r1 = _mm_loadu_ps(tap[1]);
      __m128 r2 = _mm_loadu_ps(tap[2]), r3 = _mm_loadu_ps(tap[3]);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      const __m128 v = CubicVector<VecOrder::kG>(_mm_loadu_ps(coef + j), r0, r1, r2, r3);
      if (values == 1) {
        _mm_storeu_ps(out + j, v);
      } else {
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, v);
        for (int p = 0; p < 4; ++p) out[(j + p) * values + c] = lanes[p];
      }
    }
  }
}

// Horizontal pass: four-wide for the first width - width mod 4 pixels, then
// order S-h pixel by pixel.
template <class T>
void CubicRow(const T* src, std::int32_t width, std::int32_t stride, int values,
              const std::int32_t* colIdx, const float* coef, float* out) {
  const std::int32_t n = width - width % 4;
  if (n >= 4) CubicRowQuad(src, n, stride, values, colIdx, coef, out);
  for (std::int32_t j = n; j < width; ++j) {
    const ScalarCoef k(coef[j]);
    for (int c = 0; c < values; ++c) {
      const T* s = src + colIdx[j] + c;
      out[j * values + c] = CubicScalar<Third::kHorizontal>(
          k, static_cast<float>(s[-stride]), static_cast<float>(s[0]),
          static_cast<float>(s[stride]), static_cast<float>(s[2 * stride]));
    }
  }
}

// Destination position of row sample s: contiguous, or three of every four.
inline std::int32_t Slot(std::int32_t s, bool threeInFour) {
  return threeInFour ? 4 * (s / 3) + s % 3 : s;
}

enum class Saturate { kClamp, kSignedPack };

// Four-wide vertical pass of samples 0 .. n-1, order V.
template <class T, Saturate S = Saturate::kClamp>
void CubicBlendQuad(T* dst, std::int32_t n, float t, const float* q0, const float* q1,
                    const float* q2, const float* q3, bool threeInFour) {
  const __m128 vt = _mm_set1_ps(t);
  for (std::int32_t i = 0; i < n; i += 4) {
    const __m128 v = CubicVector<VecOrder::kV>(vt, _mm_loadu_ps(q0 + i), _mm_loadu_ps(q1 + i),
                                               _mm_loadu_ps(q2 + i), _mm_loadu_ps(q3 + i));
    if constexpr (std::is_same_v<T, float>) {
      if (reinterpret_cast<std::uintptr_t>(dst + i) % 16 == 0) {
        _mm_store_ps(dst + i, v);
      } else {
        _mm_storeu_ps(dst + i, v);
      }
    } else {
      // Round to nearest (ties to even) after adding 1e-5, then saturate.
      const __m128i r = _mm_cvtps_epi32(_mm_add_ps(v, _mm_set1_ps(1e-5f)));
      alignas(16) std::int32_t lanes[4];
      if constexpr (std::is_same_v<T, std::uint8_t>) {
        const __m128i w = _mm_packs_epi32(r, r);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_packus_epi16(w, w));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(lanes);
        for (int l = 0; l < 4; ++l) dst[Slot(i + l, threeInFour)] = bytes[l];
      } else if constexpr (S == Saturate::kSignedPack) {
        const __m128i biased = _mm_add_epi32(r, _mm_set1_epi32(-32768));
        const __m128i packed = _mm_add_epi16(_mm_packs_epi32(biased, biased),
                                             _mm_set1_epi16(static_cast<std::int16_t>(0x8000)));
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), packed);
        const auto* words = reinterpret_cast<const std::uint16_t*>(lanes);
        for (int l = 0; l < 4; ++l) dst[Slot(i + l, threeInFour)] = words[l];
      } else {
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), r);
        for (int l = 0; l < 4; ++l) {
          const std::int32_t x = lanes[l] < 0 ? 0 : (lanes[l] > 65535 ? 65535 : lanes[l]);
          dst[Slot(i + l, threeInFour)] = static_cast<T>(x);
        }
      }
    }
  }
}

// Scalar vertical samples from .. count-1, order S-v; integers truncate.
template <class T>
void CubicBlendScalar(T* dst, std::int32_t from, std::int32_t count, float t, const float* q0,
                      const float* q1, const float* q2, const float* q3, bool threeInFour) {
  const ScalarCoef k(t);
  for (std::int32_t s = from; s < count; ++s) {
    const float v = CubicScalar<Third::kVertical>(k, q0[s], q1[s], q2[s], q3[s]);
    if constexpr (std::is_same_v<T, float>) {
      dst[Slot(s, threeInFour)] = v;
    } else {
      dst[Slot(s, threeInFour)] = static_cast<T>(ToSampleX87(v, kMaxSample<T>));
    }
  }
}

template <class T, Saturate S = Saturate::kClamp>
void CubicBlend(T* dst, std::int32_t count, float t, const float* q0, const float* q1,
                const float* q2, const float* q3, bool threeInFour) {
  const std::int32_t n = count - count % 4;
  if (n >= 4) CubicBlendQuad<T, S>(dst, n, t, q0, q1, q2, q3, threeInFour);
  CubicBlendScalar(dst, n, count, t, q0, q1, q2, q3, threeInFour);
}

}  // namespace

#define NVR_V2_CUBIC_FILTER_DEFS(T, sfx)                                                         \
  void ResizeCubicRowH1##sfx(const T* src, std::int32_t width, const std::int32_t* colIdx,       \
                             const float* colCoef, float* out) {                                 \
    CubicRow(src, width, 1, 1, colIdx, colCoef, out);                                            \
  }                                                                                              \
  void ResizeCubicRowH1Quad##sfx(const T* src, std::int32_t n, const std::int32_t* colIdx,       \
                                 const float* colCoef, float* out) {                             \
    CubicRowQuad(src, n, 1, 1, colIdx, colCoef, out);                                            \
  }                                                                                              \
  void ResizeCubicRowH4##sfx(const T* src, std::int32_t width, const std::int32_t* colIdx,       \
                             const float* colCoef, float* out) {                                 \
    CubicRow(src, width, 4, 4, colIdx, colCoef, out);                                            \
  }                                                                                              \
  void ResizeCubicRowH4Quad##sfx(const T* src, std::int32_t n, const std::int32_t* colIdx,       \
                                 const float* colCoef, float* out) {                             \
    CubicRowQuad(src, n, 4, 4, colIdx, colCoef, out);                                            \
  }                                                                                              \
  void ResizeCubicRowH3##sfx(const T* src, std::int32_t width, std::int32_t pixelStride,         \
                             const std::int32_t* colIdx, const float* colCoef, float* out) {     \
    CubicRow(src, width, pixelStride, 3, colIdx, colCoef, out);                                  \
  }                                                                                              \
  void ResizeCubicRowH3Quad##sfx(const T* src, std::int32_t n, std::int32_t pixelStride,         \
                                 const std::int32_t* colIdx, const float* colCoef, float* out) { \
    CubicRowQuad(src, n, pixelStride, 3, colIdx, colCoef, out);                                  \
  }                                                                                              \
  void ResizeCubicBlendV##sfx(T* dst, std::int32_t count, float t, const float* q0,              \
                              const float* q1, const float* q2, const float* q3) {               \
    CubicBlend(dst, count, t, q0, q1, q2, q3, false);                                            \
  }                                                                                              \
  void ResizeCubicBlendVQuad##sfx(T* dst, std::int32_t n, float t, const float* q0,              \
                                  const float* q1, const float* q2, const float* q3) {           \
    CubicBlendQuad(dst, n, t, q0, q1, q2, q3, false);                                            \
  }
NVR_V2_CUBIC_FILTER_DEFS(std::uint8_t, )
NVR_V2_CUBIC_FILTER_DEFS(std::uint16_t, _16u)
NVR_V2_CUBIC_FILTER_DEFS(float, _32f)
#undef NVR_V2_CUBIC_FILTER_DEFS

void ResizeCubicBlendV3in4(std::uint8_t* dst, std::int32_t width, float t, const float* q0,
                           const float* q1, const float* q2, const float* q3) {
  CubicBlend(dst, 3 * width, t, q0, q1, q2, q3, true);
}
void ResizeCubicBlendV3in4_16u(std::uint16_t* dst, std::int32_t width, float t, const float* q0,
                               const float* q1, const float* q2, const float* q3) {
  CubicBlend<std::uint16_t, Saturate::kSignedPack>(dst, 3 * width, t, q0, q1, q2, q3, true);
}
void ResizeCubicBlendV3in4Quad(std::uint8_t* dst, std::int32_t n, float t, const float* q0,
                               const float* q1, const float* q2, const float* q3) {
  CubicBlendQuad(dst, n, t, q0, q1, q2, q3, true);
}
void ResizeCubicBlendV3in4Quad_16u(std::uint16_t* dst, std::int32_t n, float t, const float* q0,
                                   const float* q1, const float* q2, const float* q3) {
  CubicBlendQuad<std::uint16_t, Saturate::kSignedPack>(dst, n, t, q0, q1, q2, q3, true);
}
void ResizeCubicBlendV3in4_32f(float* dst, std::int32_t width, float t, const float* q0,
                               const float* q1, const float* q2, const float* q3) {
  const ScalarCoef k(t);
  for (std::int32_t j = 0; j < width; ++j, dst += 4) {
    for (int c = 0; c < 3; ++c) {
      const std::int32_t s = 3 * j + c;
      dst[c] = CubicScalarPrime(k, q0[s], q1[s], q2[s], q3[s]);
    }
  }
}

namespace {

template <class T, class RowH1, class RowH3, class RowH4, class BlendV, class Blend3in4>
void CubicRowsImpl(bool oneChannel, const void* src, void* dst, std::int32_t srcStep,
                   std::int32_t dstStep, std::int32_t width, std::int32_t height,
                   const std::int32_t* rowIdx, const std::int32_t* colIdx, const float* rowCoef,
                   const float* colCoef, float* b1, float* b2, float* b3, float* b4,
                   std::int32_t pixelStride, std::int32_t channels, RowH1 h1, RowH3 h3, RowH4 h4,
                   BlendV bv, Blend3in4 b34) {
  const T* s = static_cast<const T*>(src);
  T* d = static_cast<T*>(dst);
  auto filter = [&](std::int64_t offset, float* out) {
    const T* row = s + offset;
    if (oneChannel) {
      h1(row, width, colIdx, colCoef, out);
    } else if (channels == 3) {
      h3(row, width, pixelStride, colIdx, colCoef, out);
    } else {
      h4(row, width, colIdx, colCoef, out);
    }
  };
  const std::int64_t st = srcStep;
  const std::int64_t r0 = rowIdx[0];
  filter(r0 - st, b2);
  filter(r0, b3);
  filter(r0 + st, b4);
  float* q[4] = {b1, b2, b3, b4};
  std::int64_t m = r0 - 1;
  for (std::int32_t i = 0; i < height; ++i, d += dstStep) {
    const std::int64_t v = rowIdx[i];
    if (v > m) {
      std::swap(q[0], q[1]);
      std::swap(q[1], q[2]);
      std::swap(q[2], q[3]);
      filter(v + 2 * st, q[3]);
      if (v >= m + 2 * st) {
        std::swap(q[0], q[1]);
        std::swap(q[1], q[2]);
        filter(v + st, q[2]);
      }
      if (v >= m + 3 * st) {
        std::swap(q[0], q[1]);
        filter(v, q[1]);
      }
      if (v >= m + 4 * st) filter(v - st, q[0]);
      m = v;
    }
    const float t = rowCoef[i];
    if (oneChannel) {
      bv(d, width, t, q[0], q[1], q[2], q[3]);
    } else if (pixelStride == channels) {
      bv(d, width * channels, t, q[0], q[1], q[2], q[3]);
    } else {
      b34(d, width, t, q[0], q[1], q[2], q[3]);
    }
  }
}

}  // namespace

#define NVR_V2_CUBIC_DEF(name, one, T, sfx)                                                      \
  void name(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,              \
            std::int32_t width, std::int32_t height, const std::int32_t* rowIdx,                 \
            const std::int32_t* colIdx, const float* rowCoef, const float* colCoef, float* buf1, \
            float* buf2, float* buf3, float* buf4, std::int32_t pixelStride,                     \
            std::int32_t channels) {                                                             \
    CubicRowsImpl<T>(one, src, dst, srcStep, dstStep, width, height, rowIdx, colIdx, rowCoef,    \
                     colCoef, buf1, buf2, buf3, buf4, pixelStride, channels,                     \
                     ResizeCubicRowH1##sfx, ResizeCubicRowH3##sfx, ResizeCubicRowH4##sfx,        \
                     ResizeCubicBlendV##sfx, ResizeCubicBlendV3in4##sfx);                        \
  }
NVR_V2_CUBIC_DEF(ResizeCubicRows, false, std::uint8_t, )
NVR_V2_CUBIC_DEF(ResizeCubicRows_16u, false, std::uint16_t, _16u)
NVR_V2_CUBIC_DEF(ResizeCubicRows_32f, false, float, _32f)
NVR_V2_CUBIC_DEF(ResizeCubicRowsC1, true, std::uint8_t, )
NVR_V2_CUBIC_DEF(ResizeCubicRowsC1_16u, true, std::uint16_t, _16u)
NVR_V2_CUBIC_DEF(ResizeCubicRowsC1_32f, true, float, _32f)
#undef NVR_V2_CUBIC_DEF

}  // namespace ResizeVariant2
