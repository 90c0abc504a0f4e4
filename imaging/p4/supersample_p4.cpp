// Supersampling: each destination pixel is the mean of the source area it
// covers. A kernel sums the source rows of a destination row into one
// accumulation row (column sums), forms the cells in place and scales them.
// Whole ratios in both directions sum 8u and 16u rows exactly in integers.
#include "p4/supersample_p4.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "p4/checks_p4.h"
#include "p4/resize_p4.h"
#include "p4/work_buffer_p4.h"

namespace imaging::p4 {
namespace {

template <class T>
inline const T* RowAt(const void* src, std::int32_t step, std::int64_t r) {
  return reinterpret_cast<const T*>(static_cast<const std::uint8_t*>(src) + r * step);
}

// Column sums of `count` consecutive elements over m rows, written to out.
// Stride-4 three-channel rows clear every fourth sum (`skipFourth`).
template <class T, class A>
void SumElements(const void* src, std::int32_t step, std::int64_t count, std::int32_t m, A* out,
                 bool skipFourth) {
  std::int64_t e = 0;
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    const __m128i zero = _mm_setzero_si128();
    for (; e + 16 <= count; e += 16) {
      __m128i acc[4] = {zero, zero, zero, zero};
      for (std::int32_t r = 0; r < m; ++r) {
        const __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(RowAt<T>(src, step, r) + e));
        const __m128i lo = _mm_unpacklo_epi8(v, zero);
        const __m128i hi = _mm_unpackhi_epi8(v, zero);
        acc[0] = _mm_add_epi32(acc[0], _mm_unpacklo_epi16(lo, zero));
        acc[1] = _mm_add_epi32(acc[1], _mm_unpackhi_epi16(lo, zero));
        acc[2] = _mm_add_epi32(acc[2], _mm_unpacklo_epi16(hi, zero));
        acc[3] = _mm_add_epi32(acc[3], _mm_unpackhi_epi16(hi, zero));
      }
      for (int k = 0; k < 4; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + e + 4 * k), acc[k]);
      }
    }
  } else if constexpr (std::is_same_v<T, std::uint16_t>) {
    const __m128i zero = _mm_setzero_si128();
    for (; e + 8 <= count; e += 8) {
      __m128i acc[2] = {zero, zero};
      for (std::int32_t r = 0; r < m; ++r) {
        const __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(RowAt<T>(src, step, r) + e));
        acc[0] = _mm_add_epi32(acc[0], _mm_unpacklo_epi16(v, zero));
        acc[1] = _mm_add_epi32(acc[1], _mm_unpackhi_epi16(v, zero));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + e), acc[0]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + e + 4), acc[1]);
    }
  } else {
    // Single-precision sums, row after row, four lanes at a time.
    for (; e + 4 <= count; e += 4) {
      __m128 acc = _mm_loadu_ps(RowAt<T>(src, step, 0) + e);
      for (std::int32_t r = 1; r < m; ++r) {
        acc = _mm_add_ps(acc, _mm_loadu_ps(RowAt<T>(src, step, r) + e));
      }
      _mm_storeu_ps(out + e, acc);
    }
  }
  for (; e < count; ++e) {
    A sum = static_cast<A>(RowAt<T>(src, step, 0)[e]);
    for (std::int32_t r = 1; r < m; ++r) sum = sum + static_cast<A>(RowAt<T>(src, step, r)[e]);
    out[e] = sum;
  }
  if (skipFourth) {
    for (std::int64_t k = 3; k < count; k += 4) out[k] = 0;
  }
}

// One direction's share walk over units (rows or columns). Cell 0 takes
// units 0..u-1 whole and unit u with the share r - u; each later cell takes
// what is left of the current unit, whole units, and a share of the next.
class ShareWalk {
 public:
  explicit ShareWalk(double ratio) : r_(ratio), u_(static_cast<std::int64_t>(std::floor(ratio))) {}
  // Calls take(unit, share) for the units of the next cell, in order.
  template <class Take>
  void Next(Take take) {
    if (first_) {
      first_ = false;
      for (std::int64_t k = 0; k < u_; ++k) take(k, 1.0);
      p_ = u_;
      f_ = r_ - static_cast<double>(u_);
      take(p_, f_);
      return;
    }
    const double w = 1.0 - f_;
    const double x = r_ - w;
    const double s = std::floor(x + 1e-7);
    const double fNext = x - s;
    const std::int64_t whole = static_cast<std::int64_t>(s);
    // What is left of the current unit is taken when it exceeds 1e-7 and
    // dropped otherwise; either way the unit is done with, and the whole
    // units follow it (taking it again whole would count it twice and set
    // every later cell one unit back).
    if (w > 1e-7) take(p_, w);
    for (std::int64_t k = 1; k <= whole; ++k) take(p_ + k, 1.0);
    const std::int64_t q = p_ + whole + 1;
    if (fNext > 1e-7) take(q, fNext);
    p_ = q;
    f_ = fNext;
  }

 private:
  double r_;
  std::int64_t u_;
  std::int64_t p_ = 0;
  double f_ = 0.0;
  bool first_ = true;
};

template <class T>
inline void StoreValue(T* d, double cell, double norm) {
  if constexpr (std::is_same_v<T, float>) {
    *d = static_cast<float>(cell * norm);
  } else {
    constexpr double kMax = std::is_same_v<T, std::uint8_t> ? 255.0 : 65535.0;
    const double v = std::trunc(cell * norm + 0.5);
    *d = static_cast<T>(v > 0.0 ? std::min(v, kMax) : 0.0);
  }
}

// The kernel of one element type; kCh channels processed, c slots a pixel.
template <class T, int kCh>
bool SuperSampleRows(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,
                     std::int32_t N, std::int32_t W, std::int32_t H, double rx, double ry,
                     double norm, std::int32_t pixelStride, std::int32_t mode,
                     std::int32_t regionRows) {
  const std::int32_t c = kCh == 3 ? (pixelStride == 4 ? 4 : 3) : kCh;
  const std::int64_t slots = std::int64_t{N} * c;
  const std::int64_t t = static_cast<std::int64_t>(std::floor(rx));
  const std::int64_t s = static_cast<std::int64_t>(std::floor(ry));
  const bool integer = mode == 0 && !std::is_same_v<T, float>;
  void* buffer = integer ? static_cast<void*>(AlignedAlloc32_P4<std::uint8_t>(
                               slots * 4 > INT32_MAX ? -1 : static_cast<std::int32_t>(slots * 4)))
                         : static_cast<void*>(AlignedAlloc32_P4<float>(
                               slots > INT32_MAX ? -1 : static_cast<std::int32_t>(slots)));
  if (buffer == nullptr) return false;
  auto* isum = static_cast<std::uint32_t*>(buffer);
  auto* fsum = static_cast<float*>(buffer);
  const bool skipFourth = kCh == 3 && c == 4;
  const std::int64_t lastRow = regionRows - 1;
  auto row = [&](std::int64_t r) { return RowAt<T>(src, srcStep, std::min(r, lastRow)); };
  // Adds row r times share into the float slots (each slot rounded to float).
  auto addRow = [&](std::int64_t r, double share) {
    const T* p = row(r);
    for (std::int64_t k = 0; k < N; ++k) {
      for (int ch = 0; ch < kCh; ++ch) {
        float& slot = fsum[k * c + ch];
        slot = static_cast<float>(static_cast<double>(slot) +
                                  static_cast<double>(p[k * c + ch]) * share);
      }
    }
  };
  ShareWalk rowsWalk(ry);
  std::int64_t next = 0;  // next source row of the whole-ratio modes
  T* out = static_cast<T*>(dst);
  for (std::int32_t i = 0; i < H; ++i) {
    std::fill_n(fsum, slots, 0.0f);  // also clears the integer slots
    // Vertical accumulation.
    if (mode == 0 || mode == 2) {
      const std::int64_t inside = std::clamp<std::int64_t>(regionRows - next, 0, s);
      if (mode == 0 && inside > 0) {
        const auto m = static_cast<std::int32_t>(inside);
        if constexpr (std::is_same_v<T, float>) {
          SumElements<T>(row(next), srcStep, slots, m, fsum, skipFourth);
        } else {
          SumElements<T>(row(next), srcStep, slots, m, isum, skipFourth);
        }
      } else {
        for (std::int64_t r = 0; r < inside; ++r) addRow(next + r, 1.0);
      }
      // Rows past the region (only a cell reaching beyond it): the last row
      // stands in.
      for (std::int64_t r = inside; r < s; ++r) {
        if (integer) {
          const T* p = row(lastRow);
          for (std::int64_t k = 0; k < N; ++k) {
            for (int ch = 0; ch < kCh; ++ch) isum[k * c + ch] += p[k * c + ch];
          }
        } else {
          addRow(lastRow, 1.0);
        }
      }
      next += s;
    } else {
      rowsWalk.Next([&](std::int64_t r, double share) { addRow(r, share); });
    }
    // Horizontal cells, in place: cell j reads sums at j or later.
    auto colIndex = [N](std::int64_t k) { return std::min<std::int64_t>(k, N - 1); };
    if (mode == 0 || mode == 1) {
      for (std::int64_t j = 0; j < W; ++j) {
        for (int ch = 0; ch < kCh; ++ch) {
          if (integer) {
            std::uint32_t cell = 0;
            for (std::int64_t k = 0; k < t; ++k) cell += isum[colIndex(j * t + k) * c + ch];
            isum[j * c + ch] = cell;
          } else {
            double cell = 0.0;
            for (std::int64_t k = 0; k < t; ++k) cell += fsum[colIndex(j * t + k) * c + ch];
            fsum[j * c + ch] = static_cast<float>(cell);
          }
        }
      }
    } else {
      ShareWalk colsWalk(rx);
      for (std::int64_t j = 0; j < W; ++j) {
        double cell[kCh] = {};
        colsWalk.Next([&](std::int64_t k, double share) {
          for (int ch = 0; ch < kCh; ++ch) cell[ch] += fsum[colIndex(k) * c + ch] * share;
        });
        for (int ch = 0; ch < kCh; ++ch) fsum[j * c + ch] = static_cast<float>(cell[ch]);
      }
    }
    // Output.
    T* d = reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(out) + std::int64_t{i} * dstStep);
    for (std::int64_t j = 0; j < W; ++j) {
      for (int ch = 0; ch < kCh; ++ch) {
        const double cell =
            integer ? static_cast<double>(isum[j * c + ch]) : static_cast<double>(fsum[j * c + ch]);
        StoreValue<T>(d + j * c + ch, cell, norm);
      }
    }
  }
  AlignedFree32_P4(buffer);
  return true;
}

}  // namespace

#define P4_SUMV(NAME, T, CH)                                                                 \
  void NAME(const void* src, std::int32_t step, std::int32_t n, std::int32_t m, void* out) { \
    using A = std::conditional_t<std::is_same_v<T, float>, float, std::uint32_t>;            \
    SumElements<T>(src, step, std::int64_t{n} * CH, m, static_cast<A*>(out), false);         \
  }
P4_SUMV(ResizeSuperSampleSumV1_P4, std::uint8_t, 1)
P4_SUMV(ResizeSuperSampleSumV1_16u_P4, std::uint16_t, 1)
P4_SUMV(ResizeSuperSampleSumV1_32f_P4, float, 1)
P4_SUMV(ResizeSuperSampleSumV4_P4, std::uint8_t, 4)
P4_SUMV(ResizeSuperSampleSumV4_16u_P4, std::uint16_t, 4)
P4_SUMV(ResizeSuperSampleSumV4_32f_P4, float, 4)
#undef P4_SUMV
#define P4_SUMV3(NAME, T)                                                                  \
  void NAME(const void* src, std::int32_t step, std::int32_t n, std::int32_t m, void* out, \
            std::int32_t pixelStride) {                                                    \
    using A = std::conditional_t<std::is_same_v<T, float>, float, std::uint32_t>;          \
    const std::int64_t c = pixelStride == 4 ? 4 : 3;                                       \
    SumElements<T>(src, step, std::int64_t{n} * c, m, static_cast<A*>(out), c == 4);       \
  }
P4_SUMV3(ResizeSuperSampleSumV3_P4, std::uint8_t)
P4_SUMV3(ResizeSuperSampleSumV3_16u_P4, std::uint16_t)
P4_SUMV3(ResizeSuperSampleSumV3_32f_P4, float)
#undef P4_SUMV3

#define P4_SSROWS(NAME, T, CH)                                                                 \
  bool NAME(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,            \
            std::int32_t n, std::int32_t w, std::int32_t h, double rx, double ry, double norm, \
            std::int32_t mode, std::int32_t regionRows) {                                      \
    return SuperSampleRows<T, CH>(src, dst, srcStep, dstStep, n, w, h, rx, ry, norm, CH, mode, \
                                  regionRows);                                                 \
  }
P4_SSROWS(ResizeSuperSampleRowsC1_P4, std::uint8_t, 1)
P4_SSROWS(ResizeSuperSampleRowsC1_16u_P4, std::uint16_t, 1)
P4_SSROWS(ResizeSuperSampleRowsC1_32f_P4, float, 1)
P4_SSROWS(ResizeSuperSampleRowsC4_P4, std::uint8_t, 4)
P4_SSROWS(ResizeSuperSampleRowsC4_16u_P4, std::uint16_t, 4)
P4_SSROWS(ResizeSuperSampleRowsC4_32f_P4, float, 4)
#undef P4_SSROWS
#define P4_SSROWS3(NAME, T)                                                                      \
  bool NAME(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,              \
            std::int32_t n, std::int32_t w, std::int32_t h, double rx, double ry, double norm,   \
            std::int32_t pixelStride, std::int32_t mode, std::int32_t regionRows) {              \
    return SuperSampleRows<T, 3>(src, dst, srcStep, dstStep, n, w, h, rx, ry, norm, pixelStride, \
                                 mode, regionRows);                                              \
  }
P4_SSROWS3(ResizeSuperSampleRows_P4, std::uint8_t)
P4_SSROWS3(ResizeSuperSampleRows_16u_P4, std::uint16_t)
P4_SSROWS3(ResizeSuperSampleRows_32f_P4, float)
#undef P4_SSROWS3

std::int32_t ResizeSuperSample_P4(const void* src, std::int32_t srcWidth, std::int32_t srcHeight,
                                  std::int32_t srcStep, std::int32_t roiX, std::int32_t roiY,
                                  std::int32_t roiWidth, std::int32_t roiHeight, void* dst,
                                  std::int32_t dstStep, std::int32_t dstWidth,
                                  std::int32_t dstHeight, double xFactor, double yFactor,
                                  std::int32_t pixelStride, std::int32_t layout,
                                  std::int32_t elementType, std::int32_t planar,
                                  std::int32_t factorReading) {
  const std::int32_t checked =
      CheckImageArguments_P4(src, srcWidth, srcHeight, srcStep, roiX, roiY, roiWidth, roiHeight,
                             dst, dstStep, dstWidth, dstHeight);
  if (checked != ResizeStatusOk) return checked;
  if (elementType < 0 || elementType > 2) return ResizeStatusOk;
  // A cell must cover at least one source pixel each way: factors that are
  // not positive, or that would enlarge, are refused before any kernel runs.
  if (!(xFactor > 0.0) || !(yFactor > 0.0)) return ResizeStatusBadFactor;
  if (planar == 0 && !(layout == 1   ? pixelStride == 1
                       : layout == 4 ? pixelStride == 4
                                     : pixelStride == 3 || pixelStride == 4)) {
    return ResizeStatusBadSize;
  }
  const std::int32_t regionW = std::min(roiWidth, srcWidth - roiX);
  const std::int32_t regionH = std::min(roiHeight, srcHeight - roiY);
  double rx, ry, norm;
  std::int32_t W, H;
  auto size = [](double cells, std::int32_t asked) {
    const double n = std::trunc(cells + 1e-7);
    return n < asked ? (n < 1.0 ? 1 : static_cast<std::int32_t>(n)) : asked;
  };
  if (factorReading != 0) {
    W = size(regionW * xFactor, dstWidth);
    H = size(regionH * yFactor, dstHeight);
    rx = 1.0 / xFactor;
    ry = 1.0 / yFactor;
    norm = xFactor * yFactor;
  } else {
    rx = xFactor;
    ry = yFactor;
    norm = 1.0 / (xFactor * yFactor);
    W = size(regionW / rx, dstWidth);
    H = size(regionH / ry, dstHeight);
  }
  if (!(rx >= 1.0) || !(ry >= 1.0) || !std::isfinite(rx) || !std::isfinite(ry)) {
    return ResizeStatusBadFactor;
  }
  // A region smaller than one cell: the single cell averages the region.
  if (rx > regionW || ry > regionH) {
    rx = std::min<double>(rx, regionW);
    ry = std::min<double>(ry, regionH);
    norm = 1.0 / (rx * ry);
  }
  const double columns = std::floor((W + 1) * rx) + 1.0;
  const std::int32_t N = columns < regionW ? static_cast<std::int32_t>(columns) : regionW;
  const std::int32_t mode =
      (rx - std::trunc(rx) != 0.0 ? 2 : 0) + (ry - std::trunc(ry) != 0.0 ? 1 : 0);

  const std::int64_t elemSize = elementType == 0 ? 1 : (elementType == 1 ? 2 : 4);
  const std::int64_t rowStart = std::int64_t{roiY} * srcStep;
  using Kernel1 =
      bool (*)(const void*, void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t, double, double, double, std::int32_t, std::int32_t);
  using Kernel3 =
      bool (*)(const void*, void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
               std::int32_t, double, double, double, std::int32_t, std::int32_t, std::int32_t);
  static constexpr Kernel1 kOne[3] = {ResizeSuperSampleRowsC1_P4, ResizeSuperSampleRowsC1_16u_P4,
                                      ResizeSuperSampleRowsC1_32f_P4};
  static constexpr Kernel1 kFour[3] = {ResizeSuperSampleRowsC4_P4, ResizeSuperSampleRowsC4_16u_P4,
                                       ResizeSuperSampleRowsC4_32f_P4};
  static constexpr Kernel3 kThree[3] = {ResizeSuperSampleRows_P4, ResizeSuperSampleRows_16u_P4,
                                        ResizeSuperSampleRows_32f_P4};
  bool ok = true;
  if (planar == 0) {
    const void* s = static_cast<const std::uint8_t*>(src) + rowStart +
                    std::int64_t{roiX} * pixelStride * elemSize;
    if (layout == 1) {
      ok = kOne[elementType](s, dst, srcStep, dstStep, N, W, H, rx, ry, norm, mode, regionH);
    } else if (layout == 4) {
      ok = kFour[elementType](s, dst, srcStep, dstStep, N, W, H, rx, ry, norm, mode, regionH);
    } else {
      ok = kThree[elementType](s, dst, srcStep, dstStep, N, W, H, rx, ry, norm, pixelStride, mode,
                               regionH);
    }
  } else {
    const auto* srcPlanes = static_cast<const void* const*>(src);
    auto* dstPlanes = static_cast<void* const*>(dst);
    const int planes = layout == 3 ? 3 : 4;
    for (int p = 0; p < planes && ok; ++p) {
      const void* s = static_cast<const std::uint8_t*>(srcPlanes[p]) + rowStart + roiX * elemSize;
      ok = kOne[elementType](s, dstPlanes[p], srcStep, dstStep, N, W, H, rx, ry, norm, mode,
                             regionH);
    }
  }
  return ok ? ResizeStatusOk : ResizeStatusNoMemory;
}

}  // namespace imaging::p4
