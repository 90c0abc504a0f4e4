// Cubic kernels: the four-point interpolating cubic in Newton's forward
// difference form, across each source row into float row buffers and then
// down four buffered rows. The 4-wide blocks and the one-at-a-time tails
// group the arithmetic differently and convert differently, so the order of
// operations below is part of the result.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "p4/kernels_p4.h"

namespace imaging::p4 {
namespace {

// One unit in the last place below the float nearest to one third.
constexpr float kThird = 0.333333313f;
constexpr float kBias = 9.99999975e-06f;

// Coefficients A, b, c of the one-at-a-time form.
struct Coef {
  float a, b, c;
};
inline Coef TailCoef(float t) {
  const float a = t + 1.0f;
  const float ta = t * a;
  const float b = ta * 0.5f;
  const float tm = t + (-1.0f);
  const float c = (tm * b) / 3.0f;
  return {a, b, c};
}

// The one-at-a-time horizontal form.
inline float TailH(float fm, float f0, float f1, float f2, float t) {
  const Coef k = TailCoef(t);
  const float d1 = f0 - fm;
  const float d2 = (f1 - f0) - d1;
  const float d3 = ((f0 - 2.0f * f1) + f2) - d2;
  return ((fm + k.c * d3) + k.b * d2) + k.a * d1;
}
// The one-at-a-time vertical form.
inline float TailV(float fm, float f0, float f1, float f2, const Coef& k) {
  const float d1 = f0 - fm;
  const float d2 = (f1 - f0) - d1;
  const float d3 = (((f2 - f1) - f1) + f0) - d2;
  return ((fm + k.c * d3) + k.b * d2) + k.a * d1;
}
// The vertical form of the 32f three-of-four pass.
inline float TailVA4f(float fm, float f0, float f1, float f2, const Coef& k) {
  const float d1 = f0 - fm;
  const float d2 = (f1 - d1) - f0;
  const float d3 = (((f2 - d2) - f1) - f1) + f0;
  return ((k.c * d3 + k.b * d2) + k.a * d1) + fm;
}

enum class Form { kH1Block, kHMulti, kVBlock };

struct VCoef {
  __m128 a, b, c;
};
template <Form F>
inline VCoef BlockCoef(__m128 t) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 a = _mm_add_ps(t, one);
  const __m128 b = _mm_mul_ps(_mm_mul_ps(t, _mm_set1_ps(0.5f)), a);
  const __m128 tm = _mm_sub_ps(t, one);
  __m128 c;
  if constexpr (F == Form::kH1Block) {
    c = _mm_mul_ps(tm, _mm_mul_ps(b, _mm_set1_ps(kThird)));
  } else {
    c = _mm_mul_ps(_mm_mul_ps(tm, _mm_set1_ps(kThird)), b);
  }
  return {a, b, c};
}

template <Form F>
inline __m128 BlockCubic(__m128 fm, __m128 f0, __m128 f1, __m128 f2, const VCoef& k) {
  const __m128 d1 = _mm_sub_ps(f0, fm);
  const __m128 d2 = _mm_sub_ps(_mm_sub_ps(f1, f0), d1);
  __m128 d3;
  if constexpr (F == Form::kVBlock) {
    d3 = _mm_add_ps(_mm_sub_ps(f2, d2), _mm_sub_ps(_mm_sub_ps(f0, f1), f1));
  } else {
    d3 = _mm_add_ps(_mm_sub_ps(_mm_sub_ps(f2, f1), f1), _mm_sub_ps(f0, d2));
  }
  return _mm_add_ps(_mm_add_ps(fm, _mm_mul_ps(k.a, d1)),
                    _mm_add_ps(_mm_mul_ps(k.b, d2), _mm_mul_ps(k.c, d3)));
}

template <class T>
inline __m128 Load4(const T* p, std::int32_t step) {
  return _mm_setr_ps(static_cast<float>(p[0]), static_cast<float>(p[step]),
                     static_cast<float>(p[2 * step]), static_cast<float>(p[3 * step]));
}

// One value at a time to the destination type: integers truncate after
// adding 1e-7 in double precision and are clamped.
template <class T>
inline T TailStore(float v) {
  if constexpr (std::is_same_v<T, float>) {
    return v;
  } else {
    constexpr double kMax = std::is_same_v<T, std::uint8_t> ? 255.0 : 65535.0;
    const double x = static_cast<double>(v) + 1e-7;
    if (!(x > 0.0)) return 0;
    if (x >= kMax) return static_cast<T>(kMax);
    return static_cast<T>(static_cast<std::int32_t>(x));
  }
}

// Four block values, rounded to nearest after adding 1e-5, as integers
// saturated to the type's range (the three-of-four form of 16u too).
template <class T>
inline __m128i BlockToInt(__m128 v) {
  return _mm_cvtps_epi32(_mm_add_ps(v, _mm_set1_ps(kBias)));
}
inline void Store4(std::uint8_t* d, __m128 v) {
  const __m128i i = BlockToInt<std::uint8_t>(v);
  const __m128i p = _mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128());
  const std::int32_t word = _mm_cvtsi128_si32(p);
  std::copy_n(reinterpret_cast<const std::uint8_t*>(&word), 4, d);
}
inline void Store4Packed16u(std::uint16_t* d, __m128 v) {
  alignas(16) std::int32_t i[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(i), BlockToInt<std::uint16_t>(v));
  for (int k = 0; k < 4; ++k) d[k] = static_cast<std::uint16_t>(std::clamp(i[k], 0, 65535));
}
inline __m128i Saturate16u(__m128 v) {
  const __m128i i = _mm_sub_epi32(BlockToInt<std::uint16_t>(v), _mm_set1_epi32(32768));
  return _mm_add_epi16(_mm_packs_epi32(i, i), _mm_set1_epi16(-32768));
}

}  // namespace

template <class T>
void CubicRowH1_P4(const T* row, std::int32_t count, const std::int32_t* colOfs,
                   const float* colFrac, float* out) {
  std::int32_t j = 0;
  for (; j + 4 <= count; j += 4) {
    // ResizeCubicRowH1x4_P4: the taps of four columns, one vector per tap.
    const T* p0 = row + colOfs[j];
    const T* p1 = row + colOfs[j + 1];
    const T* p2 = row + colOfs[j + 2];
    const T* p3 = row + colOfs[j + 3];
    __m128 tap[4];
    for (int k = 0; k < 4; ++k) {
      tap[k] = _mm_setr_ps(static_cast<float>(p0[k - 1]), static_cast<float>(p1[k - 1]),
                           static_cast<float>(p2[k - 1]), static_cast<float>(p3[k - 1]));
    }
    const VCoef c = BlockCoef<Form::kH1Block>(_mm_load_ps(colFrac + j));
    _mm_store_ps(out + j, BlockCubic<Form::kH1Block>(tap[0], tap[1], tap[2], tap[3], c));
  }
  for (; j < count; ++j) {
    const T* p = row + colOfs[j];
    out[j] = TailH(static_cast<float>(p[-1]), static_cast<float>(p[0]), static_cast<float>(p[1]),
                   static_cast<float>(p[2]), colFrac[j]);
  }
}

template <class T>
void CubicRowH3_P4(const T* row, std::int32_t count, std::int32_t pixelStride,
                   const std::int32_t* colOfs, const float* colFrac, float* out) {
  for (std::int32_t j = 0; j < count; ++j) {
    const T* p = row + colOfs[j];
    __m128 tap[4];
    for (int k = 0; k < 4; ++k) {
      const T* q = p + (k - 1) * std::int64_t{pixelStride};
      tap[k] = _mm_setr_ps(static_cast<float>(q[0]), static_cast<float>(q[1]),
                           static_cast<float>(q[2]), 0.0f);
    }
    const VCoef c = BlockCoef<Form::kHMulti>(_mm_set1_ps(colFrac[j]));
    alignas(16) float v[4];
    _mm_store_ps(v, BlockCubic<Form::kHMulti>(tap[0], tap[1], tap[2], tap[3], c));
    std::copy_n(v, 3, out + 3 * j);
  }
}

template <class T>
void CubicRowH4_P4(const T* row, std::int32_t count, const std::int32_t* colOfs,
                   const float* colFrac, float* out) {
  for (std::int32_t j = 0; j < count; ++j) {
    const T* p = row + colOfs[j];
    const VCoef c = BlockCoef<Form::kHMulti>(_mm_set1_ps(colFrac[j]));
    _mm_store_ps(out + 4 * j, BlockCubic<Form::kHMulti>(Load4(p - 4, 1), Load4(p, 1),
                                                        Load4(p + 4, 1), Load4(p + 8, 1), c));
  }
}

template <class T>
void CubicBlendV_P4(T* dst, std::int32_t count, float t, const float* q0, const float* q1,
                    const float* q2, const float* q3) {
  const VCoef vc = BlockCoef<Form::kVBlock>(_mm_set1_ps(t));
  std::int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    // ResizeCubicBlendVx4_P4
    const __m128 v = BlockCubic<Form::kVBlock>(_mm_load_ps(q0 + k), _mm_load_ps(q1 + k),
                                               _mm_load_ps(q2 + k), _mm_load_ps(q3 + k), vc);
    if constexpr (std::is_same_v<T, std::uint8_t>) {
      Store4(dst + k, v);
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
      Store4Packed16u(dst + k, v);
    } else {
      _mm_storeu_ps(dst + k, _mm_add_ps(v, _mm_set1_ps(kBias)));
    }
  }
  const Coef tc = TailCoef(t);
  for (; k < count; ++k) dst[k] = TailStore<T>(TailV(q0[k], q1[k], q2[k], q3[k], tc));
}

template <class T>
void CubicBlendVA4_P4(T* dst, std::int32_t pixels, float t, const float* q0, const float* q1,
                      const float* q2, const float* q3) {
  const std::int32_t count = 3 * pixels;
  std::int32_t k = 0;
  if constexpr (!std::is_same_v<T, float>) {
    const VCoef vc = BlockCoef<Form::kVBlock>(_mm_set1_ps(t));
    for (; k + 4 <= count; k += 4) {
      // ResizeCubicBlendVA4x4_P4: four values placed three to a pixel.
      const __m128 v = BlockCubic<Form::kVBlock>(_mm_load_ps(q0 + k), _mm_load_ps(q1 + k),
                                                 _mm_load_ps(q2 + k), _mm_load_ps(q3 + k), vc);
      alignas(16) T r[16 / sizeof(T)];
      if constexpr (std::is_same_v<T, std::uint8_t>) {
        const __m128i i = BlockToInt<T>(v);
        _mm_store_si128(reinterpret_cast<__m128i*>(r),
                        _mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128()));
      } else {
        _mm_store_si128(reinterpret_cast<__m128i*>(r), Saturate16u(v));
      }
      for (int u = 0; u < 4; ++u) dst[(k + u) / 3 * 4 + (k + u) % 3] = r[u];
    }
  }
  const Coef tc = TailCoef(t);
  for (; k < count; ++k) {
    const float v = std::is_same_v<T, float> ? TailVA4f(q0[k], q1[k], q2[k], q3[k], tc)
                                             : TailV(q0[k], q1[k], q2[k], q3[k], tc);
    dst[k / 3 * 4 + k % 3] = TailStore<T>(v);
  }
}

template <class T, bool kMulti>
void CubicRows_P4(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,
                  std::int32_t width, std::int32_t height, const std::int32_t* rowOfs,
                  const std::int32_t* colOfs, const float* rowFrac, const float* colFrac,
                  float* buffer0, float* buffer1, float* buffer2, float* buffer3,
                  std::int32_t pixelStride, std::int32_t channels) {
  const T* s = static_cast<const T*>(src);
  T* d = static_cast<T*>(dst);
  const bool three = kMulti && channels == 3;
  const bool packed = !kMulti || pixelStride == channels;
  const std::int32_t values = kMulti ? width * channels : width;
  auto filter = [&](std::int64_t offset, float* out) {
    const T* row = s + offset;
    if constexpr (!kMulti) {
      CubicRowH1_P4<T>(row, width, colOfs, colFrac, out);
    } else if (three) {
      CubicRowH3_P4<T>(row, width, pixelStride, colOfs, colFrac, out);
    } else {
      CubicRowH4_P4<T>(row, width, colOfs, colFrac, out);
    }
  };
  // ring[0..3] hold the rows tap0 - 1 .. tap0 + 2 of the window at `last`;
  // before the first destination row the window stands one row higher,
  // with ring[0] not yet filled.
  const std::int64_t step = srcStep;
  const std::int64_t r0 = rowOfs[0];
  float* ring[4] = {buffer0, buffer1, buffer2, buffer3};
  filter(r0 - step, buffer1);
  filter(r0, buffer2);
  filter(r0 + step, buffer3);
  std::int64_t last = r0 - step;
  for (std::int32_t i = 0; i < height; ++i) {
    const std::int64_t r = rowOfs[i];
    if (r > last) {
      const std::int64_t moved = std::min<std::int64_t>((r - last) / step, 4);
      const int k = static_cast<int>(moved < 1 ? 1 : moved);
      std::rotate(ring, ring + (k == 4 ? 0 : k), ring + 4);
      filter(r + 2 * step, ring[3]);
      if (k >= 2) filter(r + step, ring[2]);
      if (k >= 3) filter(r, ring[1]);
      if (k >= 4) filter(r - step, ring[0]);
      last = r;
    }
    T* out = d + std::int64_t{i} * dstStep;
    if (packed) {
      CubicBlendV_P4<T>(out, values, rowFrac[i], ring[0], ring[1], ring[2], ring[3]);
    } else {
      CubicBlendVA4_P4<T>(out, width, rowFrac[i], ring[0], ring[1], ring[2], ring[3]);
    }
  }
}

#define P4_CUBIC(T)                                                                             \
  template void CubicRows_P4<T, true>(const void*, void*, std::int32_t, std::int32_t,           \
                                      std::int32_t, std::int32_t, const std::int32_t*,          \
                                      const std::int32_t*, const float*, const float*, float*,  \
                                      float*, float*, float*, std::int32_t, std::int32_t);      \
  template void CubicRows_P4<T, false>(const void*, void*, std::int32_t, std::int32_t,          \
                                       std::int32_t, std::int32_t, const std::int32_t*,         \
                                       const std::int32_t*, const float*, const float*, float*, \
                                       float*, float*, float*, std::int32_t, std::int32_t);     \
  template void CubicRowH1_P4<T>(const T*, std::int32_t, const std::int32_t*, const float*,     \
                                 float*);                                                       \
  template void CubicRowH3_P4<T>(const T*, std::int32_t, std::int32_t, const std::int32_t*,     \
                                 const float*, float*);                                         \
  template void CubicRowH4_P4<T>(const T*, std::int32_t, const std::int32_t*, const float*,     \
                                 float*);                                                       \
  template void CubicBlendV_P4<T>(T*, std::int32_t, float, const float*, const float*,          \
                                  const float*, const float*);                                  \
  template void CubicBlendVA4_P4<T>(T*, std::int32_t, float, const float*, const float*,        \
                                    const float*, const float*);
P4_CUBIC(std::uint8_t)
P4_CUBIC(std::uint16_t)
P4_CUBIC(float)
#undef P4_CUBIC

}  // namespace imaging::p4
