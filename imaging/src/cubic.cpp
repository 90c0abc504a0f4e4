// Cubic drivers: the interpolating polynomial through four samples, applied
// horizontally into float row buffers and then vertically across four rows.
#include <type_traits>

#include "drivers.h"
#include "row_window.h"

namespace imaging::detail {
namespace {

struct CubicCoefficients {
  double c1, c2, c3;
  explicit CubicCoefficients(double t)
      : c1(t + 1.0), c2((t + 1.0) * t / 2.0), c3((t + 1.0) * t * (t - 1.0) / 6.0) {}
};

// Value at t of the polynomial through a, b, c, d at the taps -1, 0, 1, 2.
inline double Cubic(const CubicCoefficients& k, double a, double b, double c, double d) {
  const double d1 = b - a;
  const double d2 = (c - b) - d1;
  const double d3 = (b - 2.0 * c + d) - d2;
  return a + k.c1 * d1 + k.c2 * d2 + k.c3 * d3;
}

// out[K c + k] from the four pixels around column offset c, taps `step`
// elements apart.
template <class T, int K>
void CubicRowH(const T* row, std::int32_t n, std::int32_t step, const std::int32_t* colOffsets,
               const float* colWeights, float* out) {
  for (std::int32_t c = 0; c < n; ++c, out += K) {
    const CubicCoefficients k(colWeights[c]);
    const T* s = row + colOffsets[c];
    for (int ch = 0; ch < K; ++ch) {
      const float v =
          static_cast<float>(Cubic(k, s[ch - step], s[ch], s[ch + step], s[ch + 2 * step]));
      out[ch] = v;
    }
  }
}

// The horizontal passes: one channel, three channels of pixels P elements
// apart, four channels.
template <class T>
void ResizeCubicRowH1(const T* row, std::int32_t n, const std::int32_t* colOffsets,
                      const float* colWeights, float* out) {
  CubicRowH<T, 1>(row, n, 1, colOffsets, colWeights, out);
}
template <class T>
void ResizeCubicRowH3(const T* row, std::int32_t n, std::int32_t pixelStride,
                      const std::int32_t* colOffsets, const float* colWeights, float* out) {
  CubicRowH<T, 3>(row, n, pixelStride, colOffsets, colWeights, out);
}
template <class T>
void ResizeCubicRowH4(const T* row, std::int32_t n, const std::int32_t* colOffsets,
                      const float* colWeights, float* out) {
  CubicRowH<T, 4>(row, n, 4, colOffsets, colWeights, out);
}

template <class T>
void ResizeCubicBlendV(T* dst, std::int32_t count, float t, const float* q0, const float* q1,
                       const float* q2, const float* q3) {
  const CubicCoefficients k(t);
  for (std::int32_t e = 0; e < count; ++e)
    dst[e] = StoreSample<T>(Cubic(k, q0[e], q1[e], q2[e], q3[e]));
}

template <class T>
void ResizeCubicBlendV3of4(T* dst, std::int32_t count, float t, const float* q0, const float* q1,
                           const float* q2, const float* q3) {
  const CubicCoefficients k(t);
  for (std::int32_t p = 0; p < count; ++p) {
    for (int ch = 0; ch < 3; ++ch) {
      const std::int32_t e = 3 * p + ch;
      dst[4 * p + ch] = StoreSample<T>(Cubic(k, q0[e], q1[e], q2[e], q3[e]));
    }
  }
}

}  // namespace

template <class T, int Kind>
void ResizeCubicRows(const void* srcV, void* dstV, std::int32_t srcStep, std::int32_t dstStep,
                     std::int32_t n, std::int32_t m, const std::int32_t* rowOffsets,
                     const std::int32_t* colOffsets, const float* rowWeights,
                     const float* colWeights, float* rowBuffer1, float* rowBuffer2,
                     float* rowBuffer3, float* rowBuffer4, std::int32_t pixelStride,
                     std::int32_t channels) {
  const T* src = static_cast<const T*>(srcV);
  T* dst = static_cast<T*>(dstV);
  float* const buffers[4] = {rowBuffer1, rowBuffer2, rowBuffer3, rowBuffer4};
  auto filter = [&](std::int64_t offset, float* out) {
    const T* row = src + offset;
    if constexpr (Kind == kOneChannel) {
      ResizeCubicRowH1<T>(row, n, colOffsets, colWeights, out);
    } else if (channels == 3) {
      ResizeCubicRowH3<T>(row, n, pixelStride, colOffsets, colWeights, out);
    } else {
      ResizeCubicRowH4<T>(row, n, colOffsets, colWeights, out);
    }
  };
  RowWindow<float, 4> window(buffers);
  for (std::int32_t r = 0; r < m; ++r, dst += dstStep) {
    const std::int64_t v = rowOffsets[r];
    const std::int64_t need[4] = {v - srcStep, v, v + srcStep, v + 2 * std::int64_t{srcStep}};
    float* q[4];
    window.Acquire(need, q, filter);
    if (Kind == kOneChannel) {
      ResizeCubicBlendV<T>(dst, n, rowWeights[r], q[0], q[1], q[2], q[3]);
    } else if (pixelStride == channels) {
      ResizeCubicBlendV<T>(dst, n * channels, rowWeights[r], q[0], q[1], q[2], q[3]);
    } else {
      ResizeCubicBlendV3of4<T>(dst, n, rowWeights[r], q[0], q[1], q[2], q[3]);
    }
  }
}

#define NVR_CUBIC(T, K)                                                                        \
  template void ResizeCubicRows<T, K>(const void*, void*, std::int32_t, std::int32_t,          \
                                      std::int32_t, std::int32_t, const std::int32_t*,         \
                                      const std::int32_t*, const float*, const float*, float*, \
                                      float*, float*, float*, std::int32_t, std::int32_t);
NVR_CUBIC(std::uint8_t, kOneChannel)
NVR_CUBIC(std::uint8_t, kMultiChannel)
NVR_CUBIC(std::uint16_t, kOneChannel)
NVR_CUBIC(std::uint16_t, kMultiChannel)
NVR_CUBIC(float, kOneChannel)
NVR_CUBIC(float, kMultiChannel)
#undef NVR_CUBIC

}  // namespace imaging::detail

namespace imaging {

void ResizeCubicBlendV8u(std::uint8_t* dst, std::int32_t count, float t, const float* q0,
                         const float* q1, const float* q2, const float* q3) {
  detail::ResizeCubicBlendV<std::uint8_t>(dst, count, t, q0, q1, q2, q3);
}

void ResizeCubicBlendV32f(float* dst, std::int32_t count, float t, const float* q0, const float* q1,
                          const float* q2, const float* q3) {
  detail::ResizeCubicBlendV<float>(dst, count, t, q0, q1, q2, q3);
}

}  // namespace imaging
