// Variant 3: cubic kernels and row filters. Rows are filtered into floats
// with a ring of four filtered rows; the cubic through four samples is
// evaluated in single precision in fixed orders (scalar and four-wide forms
// differ in their last bits, and their 8/16-bit conversions differ: the
// four-wide form rounds to nearest, the scalar form truncates).
#include <emmintrin.h>

#include <cstdint>
#include <type_traits>
#include <utility>

#include "variant3/variant3.h"

namespace ResizeVariant3 {
namespace {

constexpr float kThird = 0.3333333134651184f;  // one unit in the last place below 1/3

// Scalar order of the horizontal passes.
inline float CubicSh(float t, float xm, float x0, float x1, float x2) {
  const float b = (t * (1.0f + t)) * 0.5f;
  const float c3 = ((t + -1.0f) * b) / 3.0f;
  const float d1 = x0 - xm;
  const float d2 = (x1 - x0) - d1;
  const float d3 = ((x0 - (x1 + x1)) + x2) - d2;
  return ((xm + c3 * d3) + b * d2) + (t + 1.0f) * d1;
}

// Scalar order of the vertical passes.
inline float CubicSv(float t, float xm, float x0, float x1, float x2) {
  const float b = (t * (1.0f + t)) * 0.5f;
  const float c3 = ((t + -1.0f) * b) / 3.0f;
  const float d1 = x0 - xm;
  const float d2 = (x1 - x0) - d1;
  const float d3 = (((x2 - x1) - x1) + x0) - d2;
  return ((xm + c3 * d3) + b * d2) + (t + 1.0f) * d1;
}

// The order of the float three-of-four vertical pass.
inline float CubicSPrime(float t, float xm, float x0, float x1, float x2) {
  const float b = (t * (1.0f + t)) * 0.5f;
  const float c3 = ((t + -1.0f) * b) / 3.0f;
  const float d1 = x0 - xm;
  const float d2 = (x1 - d1) - x0;
  const float d3 = (((x2 - d2) - x1) - x1) + x0;
  return ((c3 * d3 + b * d2) + (t + 1.0f) * d1) + xm;
}

// Four-wide orders G (one-channel horizontal), P (multi-channel horizontal)
// and V (vertical).
enum class Order { G, P, V };

template <Order order>
inline __m128 CubicVec(__m128 t, __m128 xm, __m128 x0, __m128 x1, __m128 x2) {
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 half = _mm_set1_ps(0.5f);
  const __m128 k = _mm_set1_ps(kThird);
  const __m128 b = _mm_mul_ps(_mm_mul_ps(t, half), _mm_add_ps(t, one));
  const __m128 tm1 = _mm_sub_ps(t, one);
  const __m128 c3 = order == Order::G ? _mm_mul_ps(tm1, _mm_mul_ps(b, k))
                                      : _mm_mul_ps(_mm_mul_ps(tm1, k), b);
  const __m128 d1 = _mm_sub_ps(x0, xm);
  const __m128 d2 = _mm_sub_ps(_mm_sub_ps(x1, x0), d1);
  const __m128 d3 =
      order == Order::V
          ? _mm_add_ps(_mm_sub_ps(x2, d2), _mm_sub_ps(_mm_sub_ps(x0, x1), x1))
          : _mm_add_ps(_mm_sub_ps(_mm_sub_ps(x2, x1), x1), _mm_sub_ps(x0, d2));
  const __m128 e1 = _mm_mul_ps(_mm_add_ps(t, one), d1);
  const __m128 e2 = _mm_mul_ps(b, d2);
  const __m128 e3 = _mm_mul_ps(c3, d3);
  return _mm_add_ps(_mm_add_ps(xm, e1), _mm_add_ps(e2, e3));
}

// Four consecutive samples as floats; `count` of them are read (the rest
// are zero).
inline __m128 Load4(const uint8_t* p, int count = 4) {
  int32_t v = 0;
  for (int i = 0; i < count; ++i) v |= static_cast<int32_t>(p[i]) << (8 * i);
  const __m128i z = _mm_setzero_si128();
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), z), z));
}
inline __m128 Load4(const uint16_t* p, int count = 4) {
  alignas(16) int32_t v[4] = {0, 0, 0, 0};
  for (int i = 0; i < count; ++i) v[i] = p[i];
  return _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(v)));
}
inline __m128 Load4(const float* p, int count = 4) {
  if (count == 4) return _mm_loadu_ps(p);
  return _mm_setr_ps(p[0], p[1], p[2], 0.0f);
}

// Scalar result of a vertical pass, truncated and limited for integers.
template <class T>
inline T FromScalar(float v) {
  if constexpr (std::is_same_v<T, float>) {
    return v;
  } else {
    constexpr int kMax = std::is_same_v<T, uint8_t> ? 255 : 65535;
    int n = TruncToInt32(static_cast<double>(v) + 1e-7);
    if (n <= 0) n = 0;
    if (n >= kMax) n = kMax;
    return static_cast<T>(n);
  }
}

// Four results of order V as rounded integers (after the 1e-5 bias), or
// floats.
template <class T>
inline void StoreQuad(T* dst, __m128 v, const int* positions) {
  if constexpr (std::is_same_v<T, float>) {
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    for (int i = 0; i < 4; ++i) dst[positions[i]] = f[i];
  } else {
    const __m128i n = _mm_cvtps_epi32(_mm_add_ps(v, _mm_set1_ps(1e-5f)));
    alignas(16) int32_t r[4];
    if constexpr (std::is_same_v<T, uint8_t>) {
      const __m128i w = _mm_packs_epi32(n, n);
      const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(w, w));
      for (int i = 0; i < 4; ++i) dst[positions[i]] = static_cast<uint8_t>(bytes >> (8 * i));
    } else {
      // Clamp to 0..65535 through a signed pack of the values moved down by
      // 32768.
      const __m128i w = _mm_add_epi16(_mm_packs_epi32(_mm_sub_epi32(n, _mm_set1_epi32(32768)),
                                                      _mm_setzero_si128()),
                                      _mm_set1_epi16(static_cast<int16_t>(0x8000)));
      _mm_store_si128(reinterpret_cast<__m128i*>(r), w);
      const uint16_t* h = reinterpret_cast<const uint16_t*>(r);
      for (int i = 0; i < 4; ++i) dst[positions[i]] = h[i];
    }
  }
}

template <class T>
void RowH1Quad(const T* src, int n, const int32_t* columnIndex, const float* columnCoef,
               float* out) {
  for (int j = 0; j < n; j += 4) {
    __m128 r0 = Load4(src + columnIndex[j] - 1);
    __m128 r1 = Load4(src + columnIndex[j + 1] - 1);
    __m128 r2 = Load4(src + columnIndex[j + 2] - 1);
    __m128 r3 = Load4(src + columnIndex[j + 3] - 1);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_store_ps(out + j, CubicVec<Order::G>(_mm_load_ps(columnCoef + j), r0, r1, r2, r3));
  }
}

template <class T>
void RowH1(const T* src, int width, const int32_t* columnIndex, const float* columnCoef,
           float* out) {
  const int n = width - width % 4;
  if (n >= 4) RowH1Quad(src, n, columnIndex, columnCoef, out);
  for (int j = n < 0 ? 0 : n; j < width; ++j) {
    const T* p = src + columnIndex[j];
    out[j] = CubicSh(columnCoef[j], static_cast<float>(p[-1]), static_cast<float>(p[0]),
                     static_cast<float>(p[1]), static_cast<float>(p[2]));
  }
}

template <class T>
void RowH4(const T* src, int width, const int32_t* columnIndex, const float* columnCoef,
           float* out) {
  for (int j = 0; j < width; ++j) {
    const T* p = src + columnIndex[j];
    _mm_store_ps(out + 4 * j, CubicVec<Order::P>(_mm_set1_ps(columnCoef[j]), Load4(p - 4),
                                                 Load4(p), Load4(p + 4), Load4(p + 8)));
  }
}

template <class T>
void RowH3(const T* src, int width, int pixelStride, const int32_t* columnIndex,
           const float* columnCoef, float* out) {
  const int s = pixelStride == 4 ? 4 : 3;
  for (int j = 0; j < width; ++j) {
    const T* p = src + columnIndex[j];
    // With stride 3 the last tap is read as exactly three samples, so
    // nothing past its pixel is touched.
    const __m128 v = CubicVec<Order::P>(_mm_set1_ps(columnCoef[j]), Load4(p - s), Load4(p),
                                        Load4(p + s), Load4(p + 2 * s, s == 4 ? 4 : 3));
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    out[3 * j] = f[0];
    out[3 * j + 1] = f[1];
    out[3 * j + 2] = f[2];
  }
}

template <class T>
void BlendVQuad(T* dst, int n, float t, const float* q0, const float* q1, const float* q2,
                const float* q3) {
  static constexpr int kContiguous[4] = {0, 1, 2, 3};
  const __m128 tv = _mm_set1_ps(t);
  for (int i = 0; i < n; i += 4) {
    const __m128 v = CubicVec<Order::V>(tv, _mm_load_ps(q0 + i), _mm_load_ps(q1 + i),
                                        _mm_load_ps(q2 + i), _mm_load_ps(q3 + i));
    if constexpr (std::is_same_v<T, float>) {
      if ((reinterpret_cast<std::uintptr_t>(dst + i) & 15) == 0) {
        _mm_store_ps(dst + i, v);
      } else {
        _mm_storeu_ps(dst + i, v);
      }
    } else {
      StoreQuad(dst + i, v, kContiguous);
    }
  }
}

template <class T>
void BlendV(T* dst, int count, float t, const float* q0, const float* q1, const float* q2,
            const float* q3) {
  const int n = count - count % 4;
  if (n >= 4) BlendVQuad(dst, n, t, q0, q1, q2, q3);
  for (int i = n < 0 ? 0 : n; i < count; ++i) {
    dst[i] = FromScalar<T>(CubicSv(t, q0[i], q1[i], q2[i], q3[i]));
  }
}

// The first n row samples into the 3-of-4 layout, four per step.
template <class T>
void BlendV3in4Quad(T* dst, int n, float t, const float* q0, const float* q1, const float* q2,
                    const float* q3) {
  const __m128 tv = _mm_set1_ps(t);
  for (int i = 0; i < n; i += 4) {
    const __m128 v = CubicVec<Order::V>(tv, _mm_load_ps(q0 + i), _mm_load_ps(q1 + i),
                                        _mm_load_ps(q2 + i), _mm_load_ps(q3 + i));
    int positions[4];
    for (int k = 0; k < 4; ++k) positions[k] = (i + k) / 3 * 4 + (i + k) % 3;
    StoreQuad(dst, v, positions);
  }
}

template <class T>
void BlendV3in4(T* dst, int width, float t, const float* q0, const float* q1, const float* q2,
                const float* q3) {
  if constexpr (std::is_same_v<T, float>) {
    for (int j = 0; j < width; ++j) {
      for (int c = 0; c < 3; ++c) {
        const int i = 3 * j + c;
        dst[4 * j + c] = CubicSPrime(t, q0[i], q1[i], q2[i], q3[i]);
      }
    }
  } else {
    const int count = 3 * width;
    const int n = count - count % 4;
    if (n >= 4) BlendV3in4Quad(dst, n, t, q0, q1, q2, q3);
    for (int i = n < 0 ? 0 : n; i < count; ++i) {
      dst[i / 3 * 4 + i % 3] = FromScalar<T>(CubicSv(t, q0[i], q1[i], q2[i], q3[i]));
    }
  }
}

// The ring of four filtered rows: Q0..Q3 hold rows r - 1 .. r + 2 of the
// destination row's source row r.
template <class T>
void CubicRows(const void* src, void* dst, int srcStep, int dstStep, int width, int height,
               const int32_t* rowIndex, const int32_t* columnIndex, const float* rowCoef,
               const float* columnCoef, float* buffer1, float* buffer2, float* buffer3,
               float* buffer4, int pixelStride, int channels, bool oneChannel) {
  const T* s = static_cast<const T*>(src);
  T* d = static_cast<T*>(dst);
  auto pass = [&](int offset, float* out) {
    const T* row = s + offset;
    if (oneChannel) {
      RowH1(row, width, columnIndex, columnCoef, out);
    } else if (channels == 3) {
      RowH3(row, width, pixelStride, columnIndex, columnCoef, out);
    } else {
      RowH4(row, width, columnIndex, columnCoef, out);
    }
  };
  const int r0 = rowIndex[0];
  pass(r0 - srcStep, buffer2);
  pass(r0, buffer3);
  pass(r0 + srcStep, buffer4);
  float* q[4] = {buffer1, buffer2, buffer3, buffer4};
  int m = r0 - 1;
  for (int i = 0; i < height; ++i, d += dstStep) {
    const int v = rowIndex[i];
    if (v > m) {
      float* first = q[0];
      q[0] = q[1];
      q[1] = q[2];
      q[2] = q[3];
      q[3] = first;
      pass(v + 2 * srcStep, q[3]);
      if (v >= m + 2 * srcStep) {
        float* head = q[0];
        q[0] = q[1];
        q[1] = q[2];
        q[2] = head;
        pass(v + srcStep, q[2]);
      }
      if (v >= m + 3 * srcStep) {
        std::swap(q[0], q[1]);
        pass(v, q[1]);
      }
      if (v >= m + 4 * srcStep) pass(v - srcStep, q[0]);
      m = v;
    }
    const float t = rowCoef[i];
    if (oneChannel) {
      BlendV(d, width, t, q[0], q[1], q[2], q[3]);
    } else if (pixelStride == channels) {
      BlendV(d, width * channels, t, q[0], q[1], q[2], q[3]);
    } else {
      BlendV3in4(d, width, t, q[0], q[1], q[2], q[3]);
    }
  }
}

}  // namespace

#define V3_CUBIC_FILTERS(T, sfx)                                                            \
  void ResizeCubicRowH1##sfx(const T* src, int width, const int32_t* columnIndex,           \
                             const float* columnCoef, float* out) {                         \
    RowH1(src, width, columnIndex, columnCoef, out);                                        \
  }                                                                                         \
  void ResizeCubicRowH1Quad##sfx(const T* src, int n, const int32_t* columnIndex,           \
                                 const float* columnCoef, float* out) {                     \
    RowH1Quad(src, n, columnIndex, columnCoef, out);                                        \
  }                                                                                         \
  void ResizeCubicRowH4##sfx(const T* src, int width, const int32_t* columnIndex,           \
                             const float* columnCoef, float* out) {                         \
    RowH4(src, width, columnIndex, columnCoef, out);                                        \
  }                                                                                         \
  void ResizeCubicRowH3##sfx(const T* src, int width, int pixelStride,                      \
                             const int32_t* columnIndex, const float* columnCoef,           \
                             float* out) {                                                  \
    RowH3(src, width, pixelStride, columnIndex, columnCoef, out);                           \
  }                                                                                         \
  void ResizeCubicBlendV##sfx(T* dst, int count, float t, const float* q0, const float* q1, \
                              const float* q2, const float* q3) {                           \
    BlendV(dst, count, t, q0, q1, q2, q3);                                                  \
  }                                                                                         \
  void ResizeCubicBlendVQuad##sfx(T* dst, int n, float t, const float* q0, const float* q1, \
                                  const float* q2, const float* q3) {                       \
    BlendVQuad(dst, n, t, q0, q1, q2, q3);                                                  \
  }                                                                                         \
  void ResizeCubicBlendV3in4##sfx(T* dst, int width, float t, const float* q0,              \
                                  const float* q1, const float* q2, const float* q3) {      \
    BlendV3in4(dst, width, t, q0, q1, q2, q3);                                              \
  }
V3_CUBIC_FILTERS(uint8_t, )
V3_CUBIC_FILTERS(uint16_t, _16u)
V3_CUBIC_FILTERS(float, _32f)
#undef V3_CUBIC_FILTERS

void ResizeCubicBlendV3in4Quad(uint8_t* dst, int n, float t, const float* q0, const float* q1,
                               const float* q2, const float* q3) {
  BlendV3in4Quad(dst, n, t, q0, q1, q2, q3);
}
void ResizeCubicBlendV3in4Quad_16u(uint16_t* dst, int n, float t, const float* q0,
                                   const float* q1, const float* q2, const float* q3) {
  BlendV3in4Quad(dst, n, t, q0, q1, q2, q3);
}

#define V3_CUBIC_KERNEL(name, T, one)                                                      \
  void name(const void* src, void* dst, int srcStep, int dstStep, int width, int height,  \
            const int32_t* rowIndex, const int32_t* columnIndex, const float* rowCoef,    \
            const float* columnCoef, float* buffer1, float* buffer2, float* buffer3,      \
            float* buffer4, int pixelStride, int channels) {                               \
    CubicRows<T>(src, dst, srcStep, dstStep, width, height, rowIndex, columnIndex, rowCoef, \
                 columnCoef, buffer1, buffer2, buffer3, buffer4, pixelStride, channels, one); \
  }
V3_CUBIC_KERNEL(ResizeCubicRows, uint8_t, false)
V3_CUBIC_KERNEL(ResizeCubicRows_16u, uint16_t, false)
V3_CUBIC_KERNEL(ResizeCubicRows_32f, float, false)
V3_CUBIC_KERNEL(ResizeCubicRowsC1, uint8_t, true)
V3_CUBIC_KERNEL(ResizeCubicRowsC1_16u, uint16_t, true)
V3_CUBIC_KERNEL(ResizeCubicRowsC1_32f, float, true)
#undef V3_CUBIC_KERNEL

}  // namespace ResizeVariant3
