// Supersampling (area averaging): the driver, the kernel algorithm shared
// by the nine kernels, and the row accumulators of whole-number scales.
#include "variant2/supersample.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "variant2/checks.h"
#include "variant2/resize_variant2.h"
#include "variant2/work_buffer.h"

namespace ResizeVariant2 {
namespace {

constexpr double kEps = 1e-7;

template <class T>
const T* RowAt(const T* src, std::int64_t stepBytes, std::int64_t row) {
  return reinterpret_cast<const T*>(reinterpret_cast<const std::uint8_t*>(src) + row * stepBytes);
}

bool Overlaps(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) {
  const auto pa = reinterpret_cast<std::uintptr_t>(a);
  const auto pb = reinterpret_cast<std::uintptr_t>(b);
  return pa < pb + bBytes && pb < pa + aBytes;
}

// Adds count floats of one row into the buffer, each addition rounded to
// single precision. Eight per step in vectors once the buffer position is
// 16-byte aligned; the split changes no sum.
void AddRowFloat(const float* row, float* buf, std::int32_t count, std::int32_t minVector) {
  std::int32_t i = 0;
  if (count >= minVector && reinterpret_cast<std::uintptr_t>(buf) % 4 == 0 &&
      !Overlaps(row, 4u * count, buf, 4u * count)) {
    for (; i < count && reinterpret_cast<std::uintptr_t>(buf + i) % 16 != 0; ++i) buf[i] += row[i];
    for (; i + 8 <= count; i += 8) {
      _mm_prefetch(reinterpret_cast<const char*>(row + i) + 64, _MM_HINT_NTA);
      _mm_prefetch(reinterpret_cast<const char*>(buf + i) + 64, _MM_HINT_NTA);
      _mm_store_ps(buf + i, _mm_add_ps(_mm_load_ps(buf + i), _mm_loadu_ps(row + i)));
      _mm_store_ps(buf + i + 4, _mm_add_ps(_mm_load_ps(buf + i + 4), _mm_loadu_ps(row + i + 4)));
    }
  }
  for (; i < count; ++i) buf[i] += row[i];
}

// Adds `values` samples of each of `pixels` pixels, `stride` samples apart,
// into the same places of the buffer, for `rows` rows.
template <class T, class A>
void AddPixels(const T* src, std::int32_t srcStep, std::int32_t pixels, std::int32_t rows, A* buf,
               std::int32_t stride, int values) {
  for (std::int32_t r = 0; r < rows; ++r) {
    const T* row = RowAt(src, srcStep, r);
    for (std::int32_t p = 0; p < pixels; ++p) {
      const std::int64_t at = std::int64_t{p} * stride;
      for (int c = 0; c < values; ++c) buf[at + c] += static_cast<A>(row[at + c]);
    }
  }
}

// Adds one source row with weight w: entry + sample x w in double
// precision, rounded to single precision.
template <class T>
void AddWeightedRow(const T* row, float* buf, std::int32_t pixels, std::int32_t stride, int values,
                    double w) {
  for (std::int32_t p = 0; p < pixels; ++p) {
    const std::int64_t at = std::int64_t{p} * stride;
    for (int c = 0; c < values; ++c) {
      buf[at + c] = static_cast<float>(static_cast<double>(buf[at + c]) +
                                       static_cast<double>(row[at + c]) * w);
    }
  }
}

template <class T>
T FromAverage(double v) {
  if constexpr (std::is_same_v<T, float>) {
    return static_cast<float>(v);
  } else {
    // Halves round up. Means lie within the sample range; anything past it
    // is held at the range's ends rather than wrapped through the low bits.
    constexpr double kMax = std::is_same_v<T, std::uint8_t> ? 255.0 : 65535.0;
    const double r = v + 0.5;
    if (!(r > 0.0)) return 0;
    if (r >= kMax) return static_cast<T>(kMax);
    return static_cast<T>(static_cast<std::int64_t>(r));
  }
}

enum class Shape { kOne, kPacked, kFour };

template <class T, Shape S>
void SuperSampleRows(const T* src, T* dst, std::int32_t srcStep, std::int32_t dstStep,
                     std::int32_t sourceColumns, std::int32_t dstWidth, std::int32_t dstHeight,
                     double xScale, double yScale, double areaNorm, std::int32_t pixelStride,
                     std::int32_t scaleMode, std::int32_t sourceRows) {
  if (scaleMode < 0 || scaleMode > 3) return;
  constexpr int values = S == Shape::kOne ? 1 : (S == Shape::kPacked ? 3 : 4);
  const std::int32_t stride = S == Shape::kOne ? 1 : (S == Shape::kPacked ? pixelStride : 4);
  const std::int32_t n = sourceColumns;
  const bool integerSums = scaleMode == 0 && !std::is_same_v<T, float>;
  // Room for every destination pixel's slot: a destination column past the
  // accumulated columns still gets its block sum (of what lies inside).
  const std::int64_t slots = dstWidth > n ? dstWidth : n;
  const std::int64_t entries = slots * stride;
  if (entries > std::numeric_limits<std::int32_t>::max()) return;
  // ScaleMode 0 takes its buffer as bytes, whatever the sample type.
  void* block = scaleMode == 0
                    ? static_cast<void*>(AlignedAlloc32<std::uint8_t>(
                          entries * 4 > std::numeric_limits<std::int32_t>::max()
                              ? 0
                              : static_cast<std::int32_t>(entries * 4)))
                    : static_cast<void*>(AlignedAlloc32<float>(static_cast<std::int32_t>(entries)));
  if (block == nullptr) return;
  auto* fbuf = static_cast<float*>(block);
  auto* ibuf = static_cast<std::uint32_t*>(block);

  const std::int32_t kx = static_cast<std::int32_t>(std::floor(xScale));
  const std::int32_t ky = static_cast<std::int32_t>(std::floor(yScale));
  const double fx = xScale - kx;
  const double fy = yScale - ky;
  std::int64_t y = 0;       // the current source row, from the region's top
  double yRemainder = 0.0;  // the vertical walk's remainder
  auto addRow = [&](double w) {
    if (y < sourceRows) AddWeightedRow(RowAt(src, srcStep, y), fbuf, n, stride, values, w);
  };
  // Whole rows with weight 1; rows below the region are passed, not read.
  auto addWholeRows = [&](std::int64_t count) {
    const std::int64_t left = sourceRows > y ? sourceRows - y : 0;
    const std::int64_t readable = count < left ? count : left;
    for (std::int64_t k = 0; k < readable; ++k, ++y) addRow(1.0);
    if (count > readable) y += count - readable;
  };

  for (std::int32_t r = 0; r < dstHeight; ++r) {
    std::memset(block, 0, static_cast<std::size_t>(entries) * 4);
    // Vertical accumulation.
    if (scaleMode == 0) {
      const std::int64_t rows = y + ky <= sourceRows ? ky : (y < sourceRows ? sourceRows - y : 0);
      const T* row = RowAt(src, srcStep, y);
      const auto rc = static_cast<std::int32_t>(rows);
      if constexpr (S == Shape::kOne) {
        if constexpr (std::is_same_v<T, std::uint8_t>)
          ResizeSuperSampleAccumulateRowC1(row, srcStep, n, rc, ibuf);
        if constexpr (std::is_same_v<T, std::uint16_t>)
          ResizeSuperSampleAccumulateRowC1_16u(row, srcStep, n, rc, ibuf);
        if constexpr (std::is_same_v<T, float>)
          ResizeSuperSampleAccumulateRowC1_32f(row, srcStep, n, rc, fbuf);
      } else if constexpr (S == Shape::kFour) {
        if constexpr (std::is_same_v<T, std::uint8_t>)
          ResizeSuperSampleAccumulateRowC4(row, srcStep, n, rc, ibuf);
        if constexpr (std::is_same_v<T, std::uint16_t>)
          ResizeSuperSampleAccumulateRowC4_16u(row, srcStep, n, rc, ibuf);
        if constexpr (std::is_same_v<T, float>)
          ResizeSuperSampleAccumulateRowC4_32f(row, srcStep, n, rc, fbuf);
      } else {
        if constexpr (std::is_same_v<T, std::uint8_t>)
          ResizeSuperSampleAccumulateRow(row, srcStep, n, rc, ibuf, stride);
        if constexpr (std::is_same_v<T, std::uint16_t>)
          ResizeSuperSampleAccumulateRow_16u(row, srcStep, n, rc, ibuf, stride);
        if constexpr (std::is_same_v<T, float>)
          ResizeSuperSampleAccumulateRow_32f(row, srcStep, n, rc, fbuf, stride);
      }
      y += ky;
    } else if (scaleMode == 2) {
      addWholeRows(ky);
    } else if (r == 0) {
      addWholeRows(ky);
      if (fy != 0.0) addRow(fy);
      yRemainder = fy;
    } else {
      const double w = 1.0 - yRemainder;
      const double t = yScale - w;
      const std::int64_t whole = static_cast<std::int64_t>(std::floor(t + kEps));
      yRemainder = t - static_cast<double>(whole);
      // The shared row is passed either way: a remainder of at most 1e-7 is
      // dropped rather than the row counted again in this block.
      if (w > kEps) addRow(w);
      ++y;
      addWholeRows(whole);
      if (yRemainder > kEps) addRow(yRemainder);
    }

    // Horizontal pass, in place: slot j is written after its block is read.
    // Every destination column gets its block; the part of a block past the
    // accumulated columns (past the region) counts nothing.
    if (scaleMode <= 1) {
      for (std::int64_t j = 0; j < dstWidth; ++j) {
        const std::int64_t end = (j + 1) * kx < n ? (j + 1) * kx : n;
        for (int c = 0; c < values; ++c) {
          if (integerSums) {
            std::uint32_t sum = 0;
            for (std::int64_t q = j * kx; q < end; ++q) sum += ibuf[q * stride + c];
            ibuf[j * stride + c] = sum;
          } else {
            double sum = 0.0;
            for (std::int64_t q = j * kx; q < end; ++q) sum += fbuf[q * stride + c];
            fbuf[j * stride + c] = static_cast<float>(sum);
          }
        }
      }
    } else {
      auto at = [&](std::int64_t q, int c) -> double {
        return q < n ? static_cast<double>(fbuf[q * stride + c]) : 0.0;
      };
      for (int c = 0; c < values; ++c) {
        double sum = 0.0;
        for (std::int64_t q = 0; q < kx && q < n; ++q) sum += at(q, c);
        if (fx != 0.0) sum += at(kx, c) * fx;
        fbuf[c] = static_cast<float>(sum);
      }
      // The walk forms every destination column; shares past the
      // accumulated columns count nothing. The shared entry at the position
      // is passed either way: a remainder of at most 1e-7 is dropped rather
      // than the entry counted again whole.
      std::int64_t pos = kx;
      double remainder = fx;
      for (std::int32_t j = 1; j < dstWidth; ++j) {
        const double w = 1.0 - remainder;
        const double t = xScale - w;
        const std::int64_t whole = static_cast<std::int64_t>(std::floor(t + kEps));
        remainder = t - static_cast<double>(whole);
        for (int c = 0; c < values; ++c) {
          double sum = w > kEps ? at(pos, c) * w : 0.0;
          for (std::int64_t q = 1; q <= whole && pos + q < n; ++q) sum += at(pos + q, c);
          if (remainder > kEps) sum += at(pos + whole + 1, c) * remainder;
          fbuf[j * stride + c] = static_cast<float>(sum);
        }
        pos += whole + 1;
      }
    }

    // Conversion.
    for (std::int64_t j = 0; j < dstWidth; ++j) {
      for (int c = 0; c < values; ++c) {
        const double e = integerSums ? static_cast<double>(ibuf[j * stride + c])
                                     : static_cast<double>(fbuf[j * stride + c]);
        dst[j * stride + c] = FromAverage<T>(e * areaNorm);
      }
    }
    dst = reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(dst) + dstStep);
  }
  AlignedFree32(block);
}

}  // namespace

void ResizeSuperSampleAccumulateRowC1(const std::uint8_t* src, std::int32_t srcStep,
                                      std::int32_t columns, std::int32_t rows, std::uint32_t* buf) {
  AddPixels(src, srcStep, columns, rows, buf, 1, 1);
}
void ResizeSuperSampleAccumulateRowC1_16u(const std::uint16_t* src, std::int32_t srcStep,
                                          std::int32_t columns, std::int32_t rows,
                                          std::uint32_t* buf) {
  AddPixels(src, srcStep, columns, rows, buf, 1, 1);
}
void ResizeSuperSampleAccumulateRowC1_32f(const float* src, std::int32_t srcStep,
                                          std::int32_t columns, std::int32_t rows, float* buf) {
  for (std::int32_t r = 0; r < rows; ++r) AddRowFloat(RowAt(src, srcStep, r), buf, columns, 11);
}
void ResizeSuperSampleAccumulateRowC4(const std::uint8_t* src, std::int32_t srcStep,
                                      std::int32_t pixels, std::int32_t rows, std::uint32_t* buf) {
  AddPixels(src, srcStep, pixels, rows, buf, 4, 4);
}
void ResizeSuperSampleAccumulateRowC4_16u(const std::uint16_t* src, std::int32_t srcStep,
                                          std::int32_t pixels, std::int32_t rows,
                                          std::uint32_t* buf) {
  AddPixels(src, srcStep, pixels, rows, buf, 4, 4);
}
void ResizeSuperSampleAccumulateRowC4_32f(const float* src, std::int32_t srcStep,
                                          std::int32_t pixels, std::int32_t rows, float* buf) {
  if (pixels <= 0) return;
  for (std::int32_t r = 0; r < rows; ++r) AddRowFloat(RowAt(src, srcStep, r), buf, 4 * pixels, 12);
}
std::int32_t ResizeSuperSampleAccumulateRow(const std::uint8_t* src, std::int32_t srcStep,
                                            std::int32_t pixels, std::int32_t rows,
                                            std::uint32_t* buf, std::int32_t pixelStride) {
  AddPixels(src, srcStep, pixels, rows, buf, pixelStride, 3);
  return rows > 0 ? rows : 0;
}
std::int32_t ResizeSuperSampleAccumulateRow_16u(const std::uint16_t* src, std::int32_t srcStep,
                                                std::int32_t pixels, std::int32_t rows,
                                                std::uint32_t* buf, std::int32_t pixelStride) {
  AddPixels(src, srcStep, pixels, rows, buf, pixelStride, 3);
  return rows > 0 ? rows : 0;
}
std::int32_t ResizeSuperSampleAccumulateRow_32f(const float* src, std::int32_t srcStep,
                                                std::int32_t pixels, std::int32_t rows, float* buf,
                                                std::int32_t pixelStride) {
  AddPixels(src, srcStep, pixels, rows, buf, pixelStride, 3);
  return rows > 0 ? rows : 0;
}

#define NVR_V2_SS_DEF(name, T, shape)                                                         \
  void name(const T* src, T* dst, std::int32_t srcStep, std::int32_t dstStep,                 \
            std::int32_t sourceColumns, std::int32_t dstWidth, std::int32_t dstHeight,        \
            double xScale, double yScale, double areaNorm, std::int32_t scaleMode,            \
            std::int32_t sourceRows) {                                                        \
    SuperSampleRows<T, shape>(src, dst, srcStep, dstStep, sourceColumns, dstWidth, dstHeight, \
                              xScale, yScale, areaNorm, 0, scaleMode, sourceRows);            \
  }
NVR_V2_SS_DEF(ResizeSuperSampleRowsC1, std::uint8_t, Shape::kOne)
NVR_V2_SS_DEF(ResizeSuperSampleRowsC1_16u, std::uint16_t, Shape::kOne)
NVR_V2_SS_DEF(ResizeSuperSampleRowsC1_32f, float, Shape::kOne)
NVR_V2_SS_DEF(ResizeSuperSampleRowsC4, std::uint8_t, Shape::kFour)
NVR_V2_SS_DEF(ResizeSuperSampleRowsC4_16u, std::uint16_t, Shape::kFour)
NVR_V2_SS_DEF(ResizeSuperSampleRowsC4_32f, float, Shape::kFour)
#undef NVR_V2_SS_DEF

#define NVR_V2_SS_DEF(name, T)                                                              \
  void name(const T* src, T* dst, std::int32_t srcStep, std::int32_t dstStep,               \
            std::int32_t sourceColumns, std::int32_t dstWidth, std::int32_t dstHeight,      \
            double xScale, double yScale, double areaNorm, std::int32_t pixelStride,        \
            std::int32_t scaleMode, std::int32_t sourceRows) {                              \
    SuperSampleRows<T, Shape::kPacked>(src, dst, srcStep, dstStep, sourceColumns, dstWidth, \
                                       dstHeight, xScale, yScale, areaNorm, pixelStride,    \
                                       scaleMode, sourceRows);                              \
  }
NVR_V2_SS_DEF(ResizeSuperSampleRows, std::uint8_t)
NVR_V2_SS_DEF(ResizeSuperSampleRows_16u, std::uint16_t)
NVR_V2_SS_DEF(ResizeSuperSampleRows_32f, float)
#undef NVR_V2_SS_DEF

std::int32_t ResizeSuperSample(const void* src, std::int32_t srcWidth, std::int32_t srcHeight,
                               std::int32_t srcStep, std::int32_t roiX, std::int32_t roiY,
                               std::int32_t roiWidth, std::int32_t roiHeight, void* dst,
                               std::int32_t dstStep, std::int32_t dstWidth, std::int32_t dstHeight,
                               double xFactor, double yFactor, std::int32_t pixelStride,
                               std::int32_t channels, std::int32_t dataType, std::int32_t planar,
                               std::int32_t clipToFactors) {
  using namespace imaging;
  const std::int32_t status =
      CheckImageArguments(src, srcWidth, srcHeight, srcStep, roiX, roiY, roiWidth, roiHeight, dst,
                          dstStep, dstWidth, dstHeight);
  if (status != ResizeStatusOk) return status;

  const std::int32_t w = roiWidth > srcWidth - roiX ? srcWidth - roiX : roiWidth;
  const std::int32_t h = roiHeight > srcHeight - roiY ? srcHeight - roiY : roiHeight;
  auto trunc = [](double v) -> std::int64_t {
    return v > -9.2e18 && v < 9.2e18 ? static_cast<std::int64_t>(v) : std::int64_t{-1};
  };
  double xScale, yScale, areaNorm;
  if (clipToFactors != 0) {
    std::int64_t m = trunc(w * xFactor + kEps);
    if (m < dstWidth) dstWidth = m < 1 ? 1 : static_cast<std::int32_t>(m);
    m = trunc(h * yFactor + kEps);
    if (m < dstHeight) dstHeight = m < 1 ? 1 : static_cast<std::int32_t>(m);
    xScale = 1.0 / xFactor;
    yScale = 1.0 / yFactor;
    areaNorm = xFactor * yFactor;
  } else {
    if (trunc((w - 1) / xFactor + kEps) < dstWidth - 1) {
      const std::int64_t m = trunc(w / xFactor + kEps) + 1;
      dstWidth = m < 1 ? 1 : (m < dstWidth ? static_cast<std::int32_t>(m) : dstWidth);
    }
    if (trunc((h - 1) / yFactor + kEps) < dstHeight - 1) {
      const std::int64_t m = trunc(h / yFactor + kEps) + 1;
      dstHeight = m < 1 ? 1 : (m < dstHeight ? static_cast<std::int32_t>(m) : dstHeight);
    }
    xScale = xFactor;
    yScale = yFactor;
    areaNorm = 1.0 / (xFactor * yFactor);
  }
  // Every block must cover at least one source pixel and stay countable.
  if (!(xScale >= 1.0 && xScale < 2147483647.0 && yScale >= 1.0 && yScale < 2147483647.0)) {
    return ResizeStatusBadFactor;
  }
  const double cols = (dstWidth + 1.0) * xScale;
  const std::int32_t sourceColumns =
      cols + 1.0 >= w ? w : static_cast<std::int32_t>(trunc(cols)) + 1;
  const bool xFraction = xScale - std::trunc(xScale) != 0.0;
  const bool yFraction = yScale - std::trunc(yScale) != 0.0;
  const std::int32_t scaleMode = (xFraction ? 2 : 0) | (yFraction ? 1 : 0);

  const std::int64_t size = dataType == 1 ? 2 : (dataType == 2 ? 4 : 1);
  const std::int64_t rowOffset = std::int64_t{roiY} * srcStep;
  auto call = [&](const void* s, void* d, int shape) {
    const auto* sp = static_cast<const std::uint8_t*>(s);
    auto run = [&](auto* typed, auto c1, auto c4, auto packed) {
      using T = std::remove_pointer_t<decltype(typed)>;
      const T* st = reinterpret_cast<const T*>(sp);
      T* dt = static_cast<T*>(d);
      if (shape == 1) {
        c1(st, dt, srcStep, dstStep, sourceColumns, dstWidth, dstHeight, xScale, yScale, areaNorm,
           scaleMode, h);
      } else if (shape == 4) {
        c4(st, dt, srcStep, dstStep, sourceColumns, dstWidth, dstHeight, xScale, yScale, areaNorm,
           scaleMode, h);
      } else {
        packed(st, dt, srcStep, dstStep, sourceColumns, dstWidth, dstHeight, xScale, yScale,
               areaNorm, pixelStride, scaleMode, h);
      }
    };
    if (dataType == 0) {
      run(static_cast<std::uint8_t*>(nullptr), ResizeSuperSampleRowsC1, ResizeSuperSampleRowsC4,
          ResizeSuperSampleRows);
    } else if (dataType == 1) {
      run(static_cast<std::uint16_t*>(nullptr), ResizeSuperSampleRowsC1_16u,
          ResizeSuperSampleRowsC4_16u, ResizeSuperSampleRows_16u);
    } else if (dataType == 2) {
      run(static_cast<float*>(nullptr), ResizeSuperSampleRowsC1_32f, ResizeSuperSampleRowsC4_32f,
          ResizeSuperSampleRows_32f);
    }
  };

  if (planar == 0) {
    // A packed pixel narrower than the samples a kernel takes from it is
    // refused (the four-channel kernels read four samples per pixel).
    const std::int32_t perPixel = channels == 1 ? 1 : (channels == 4 ? 4 : 3);
    if (pixelStride < perPixel) return ResizeStatusBadSize;
    const auto* s =
        static_cast<const std::uint8_t*>(src) + rowOffset + std::int64_t{roiX} * pixelStride * size;
    call(s, dst, channels == 1 ? 1 : (channels == 4 ? 4 : 3));
  } else {
    const int planes = channels == 3 ? 3 : 4;
    auto* srcPlanes = static_cast<const void* const*>(src);
    auto* dstPlanes = static_cast<void* const*>(dst);
    for (int p = 0; p < planes; ++p) {
      call(static_cast<const std::uint8_t*>(srcPlanes[p]) + rowOffset + roiX * size, dstPlanes[p],
           1);
    }
  }
  return ResizeStatusOk;
}

}  // namespace ResizeVariant2
