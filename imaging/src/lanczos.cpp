// Lanczos drivers: a six-tap separable filter with L(x) = sinc(x) sinc(x/3),
// coefficients looked up in a 301-entry table with linear interpolation.
// Rows and columns outside the image repeat its edge rows and columns.
#include <array>
#include <cmath>
#include <type_traits>

#include "drivers.h"
#include "row_window.h"

namespace imaging {
namespace {

std::array<float, kLanczosTableSize> BuildLanczosTable() {
  std::array<float, kLanczosTableSize> t{};
  const double pi = 3.14159265358979323846;
  t[0] = 1.0f;
  for (int j = 1; j < kLanczosTableSize; ++j) {
    if (j % 100 == 0) {
      t[j] = 0.0f;  // the zeros at x = 1, 2, 3 are exact
      continue;
    }
    const double x = j / 100.0;
    const double px = pi * x;
    const double v = (std::sin(px) / px) * (std::sin(px / 3.0) / (px / 3.0));
    t[j] = static_cast<float>(v);
  }
  return t;
}

}  // namespace

const float* LanczosKernelTable() {
  static const std::array<float, kLanczosTableSize> table = BuildLanczosTable();
  return table.data();
}

void LanczosWeights(const float* fractions, std::int32_t count, float* coefficients) {
  const float* table = LanczosKernelTable();
  for (std::int32_t i = 0; i < count; ++i, coefficients += 6) {
    double x = -2.0 - static_cast<double>(fractions[i]);
    for (int k = 0; k < 6; ++k, x += 1.0) {
      // Taps at three or more pixels weigh nothing; so does a fraction
      // that is not a number, which must not index the table.
      if (!(x > -3.0 && x < 3.0)) {
        coefficients[k] = 0.0f;
        continue;
      }
      const double a = 100.0 * std::fabs(x);
      const int u = static_cast<int>(a);
      const double w = table[u] + (static_cast<double>(table[u + 1]) - table[u]) * (a - u);
      const float wf = static_cast<float>(w);
      coefficients[k] = wf;
    }
  }
}

namespace detail {
namespace {

inline std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// Filters channels 0..K-1 of pixels `stride` elements apart; column indices
// are clamped to the image (lo .. hi, counted from the region's first column).
template <class T, int K>
void LanczosRowH(const T* row, std::int32_t n, std::int32_t stride, const std::int32_t* colOffsets,
                 const float* colCoefficients, std::int32_t lo, std::int32_t hi, float* out) {
  for (std::int32_t c = 0; c < n; ++c, out += K, colCoefficients += 6) {
    const std::int32_t x = colOffsets[c] / stride;
    const T* taps[6];
    for (int k = 0; k < 6; ++k) taps[k] = row + std::int64_t{Clamp(x + k - 2, lo, hi)} * stride;
    for (int ch = 0; ch < K; ++ch) {
      double sum = 0.0;
      for (int k = 0; k < 6; ++k) sum += static_cast<double>(colCoefficients[k]) * taps[k][ch];
      const float v = static_cast<float>(sum);
      out[ch] = v;
    }
  }
}

template <class T>
inline T LanczosV(const float* w, float* const* rows, std::int32_t e) {
  double sum = 0.0;
  for (int k = 0; k < 6; ++k) sum += static_cast<double>(w[k]) * rows[k][e];
  return StoreSample<T>(sum);
}

// The horizontal passes: the source row, the column offsets and
// coefficients, the output buffer, n, the region's x offset and the source
// width from the region's first column; the three-channel pass also takes
// the pixel stride.
template <class T>
void ResizeLanczosRowH1(const T* row, const std::int32_t* colOffsets, const float* colCoefficients,
                        float* out, std::int32_t n, std::int32_t roiX, std::int32_t availWidth) {
  LanczosRowH<T, 1>(row, n, 1, colOffsets, colCoefficients, -roiX, availWidth - 1, out);
}
template <class T>
void ResizeLanczosRowH3(const T* row, const std::int32_t* colOffsets, const float* colCoefficients,
                        float* out, std::int32_t n, std::int32_t roiX, std::int32_t availWidth,
                        std::int32_t pixelStride) {
  LanczosRowH<T, 3>(row, n, pixelStride, colOffsets, colCoefficients, -roiX, availWidth - 1, out);
}
template <class T>
void ResizeLanczosRowH4(const T* row, const std::int32_t* colOffsets, const float* colCoefficients,
                        float* out, std::int32_t n, std::int32_t roiX, std::int32_t availWidth) {
  LanczosRowH<T, 4>(row, n, 4, colOffsets, colCoefficients, -roiX, availWidth - 1, out);
}

// The vertical passes over the six rows of the window, R(-2) .. R(+3).
template <class T>
void ResizeLanczosBlendV(T* dst, std::int32_t count, const float* coefficients,
                         float* const* rows) {
  for (std::int32_t e = 0; e < count; ++e) dst[e] = LanczosV<T>(coefficients, rows, e);
}
template <class T>
void ResizeLanczosBlendV3of4(T* dst, std::int32_t count, const float* coefficients,
                             float* const* rows) {
  for (std::int32_t p = 0; p < count; ++p) {
    for (int ch = 0; ch < 3; ++ch) dst[4 * p + ch] = LanczosV<T>(coefficients, rows, 3 * p + ch);
  }
}

}  // namespace

template <class T, int Kind>
void ResizeLanczosRows(const void* srcV, void* dstV, std::int32_t srcStep, std::int32_t dstStep,
                       std::int32_t n, std::int32_t m, const std::int32_t* rowOffsets,
                       const std::int32_t* colOffsets, const float* rowCoefficients,
                       const float* colCoefficients, float* const* rowBuffers, std::int32_t roiX,
                       std::int32_t roiY, std::int32_t availWidth, std::int32_t availHeight,
                       std::int32_t /*rowStepFlag*/, std::int32_t pixelStride,
                       std::int32_t channels) {
  // The window keeps each filtered row tagged with its clamped source row,
  // so enlarging (one new row per advance) and reducing (several) share one
  // rule: only rows that enter the window are filtered.
  const T* src = static_cast<const T*>(srcV);
  T* dst = static_cast<T*>(dstV);
  auto filter = [&](std::int64_t y, float* out) {
    const T* row = src + y * srcStep;
    if constexpr (Kind == kOneChannel) {
      ResizeLanczosRowH1<T>(row, colOffsets, colCoefficients, out, n, roiX, availWidth);
    } else if (channels == 3) {
      ResizeLanczosRowH3<T>(row, colOffsets, colCoefficients, out, n, roiX, availWidth,
                            pixelStride);
    } else {
      ResizeLanczosRowH4<T>(row, colOffsets, colCoefficients, out, n, roiX, availWidth);
    }
  };
  RowWindow<float, 6> window(rowBuffers);
  for (std::int32_t r = 0; r < m; ++r, dst += dstStep, rowCoefficients += 6) {
    const std::int32_t y = rowOffsets[r] / srcStep;
    std::int64_t need[6];
    for (int k = 0; k < 6; ++k) need[k] = Clamp(y + k - 2, -roiY, availHeight - 1);
    float* rows[6];
    window.Acquire(need, rows, filter);
    if (Kind == kOneChannel || pixelStride == channels) {
      ResizeLanczosBlendV<T>(dst, Kind == kOneChannel ? n : n * channels, rowCoefficients, rows);
    } else {
      ResizeLanczosBlendV3of4<T>(dst, n, rowCoefficients, rows);
    }
  }
}

#define NVR_LANCZOS(T, K)                                                                        \
  template void ResizeLanczosRows<T, K>(const void*, void*, std::int32_t, std::int32_t,          \
                                        std::int32_t, std::int32_t, const std::int32_t*,         \
                                        const std::int32_t*, const float*, const float*,         \
                                        float* const*, std::int32_t, std::int32_t, std::int32_t, \
                                        std::int32_t, std::int32_t, std::int32_t, std::int32_t);
NVR_LANCZOS(std::uint8_t, kOneChannel)
NVR_LANCZOS(std::uint8_t, kMultiChannel)
NVR_LANCZOS(std::uint16_t, kOneChannel)
NVR_LANCZOS(std::uint16_t, kMultiChannel)
NVR_LANCZOS(float, kOneChannel)
NVR_LANCZOS(float, kMultiChannel)
#undef NVR_LANCZOS

}  // namespace detail
}  // namespace imaging
