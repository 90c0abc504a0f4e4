// Variant 3: supersampling (area averaging) for reductions. Each
// destination pixel is the weighted sum of the source pixels that its block
// covers, times the reciprocal of the block's area.
#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "variant3/variant3.h"

namespace ResizeVariant3 {

// ---- Row accumulators ----------------------------------------------------

namespace {

template <class T>
inline const T* RowAt(const T* src, int srcStep, int64_t row) {
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(src) + row * srcStep);
}

// Sums of channels 0..channels-1 of each pixel over `rows` rows, stored at
// element p * stride + c; integer sums for integer samples, single-precision
// running sums for floats.
template <class T, class E>
void AccumulatePixels(const T* src, int srcStep, int from, int pixels, int rows, E* buffer,
                      int stride, int channels) {
  for (int p = from; p < pixels; ++p) {
    for (int c = 0; c < channels; ++c) {
      E sum = 0;
      for (int r = 0; r < rows; ++r) sum += RowAt(src, srcStep, r)[p * stride + c];
      buffer[p * stride + c] = sum;
    }
  }
}

}  // namespace

namespace {

// Sums of eight consecutive 8/16-bit samples from `rows` rows, widened with
// zeros into two vectors of four 32-bit lanes, stored with aligned stores.
template <class T>
void AccumulateEight(const T* src, int srcStep, int offset, int rows, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo = zero, hi = zero;
  for (int r = 0; r < rows; ++r) {
    const T* p = RowAt(src, srcStep, r) + offset;
    __m128i words;
    if constexpr (sizeof(T) == 1) {
      words = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    } else {
      words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    lo = _mm_add_epi32(lo, _mm_unpacklo_epi16(words, zero));
    hi = _mm_add_epi32(hi, _mm_unpackhi_epi16(words, zero));
  }
  _mm_store_si128(reinterpret_cast<__m128i*>(out), lo);
  _mm_store_si128(reinterpret_cast<__m128i*>(out + 4), hi);
}

}  // namespace

void ResizeSuperSampleAccumulateRowC1(const uint8_t* src, int srcStep, int columns, int rows,
                                      uint32_t* buffer) {
  int c = 0;
  for (; c + 8 <= columns; c += 8) AccumulateEight(src, srcStep, c, rows, buffer + c);
  AccumulatePixels(src, srcStep, c, columns, rows, buffer, 1, 1);
}

void ResizeSuperSampleAccumulateRowC1_16u(const uint16_t* src, int srcStep, int columns, int rows,
                                          uint32_t* buffer) {
  int c = 0;
  for (; c + 8 <= columns; c += 8) AccumulateEight(src, srcStep, c, rows, buffer + c);
  AccumulatePixels(src, srcStep, c, columns, rows, buffer, 1, 1);
}

void ResizeSuperSampleAccumulateRowC1_32f(const float* src, int srcStep, int columns, int rows,
                                          float* buffer) {
  int c = 0;
  for (; c + 16 <= columns; c += 16) {
    __m128 sum[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    for (int r = 0; r < rows; ++r) {
      const float* row = RowAt(src, srcStep, r) + c;
      for (int q = 0; q < 4; ++q) sum[q] = _mm_add_ps(sum[q], _mm_loadu_ps(row + 4 * q));
    }
    for (int q = 0; q < 4; ++q) _mm_store_ps(buffer + c + 4 * q, sum[q]);
  }
  // The remaining columns are summed in double precision and rounded once.
  for (; c < columns; ++c) {
    double sum = 0.0;
    for (int r = 0; r < rows; ++r) sum += RowAt(src, srcStep, r)[c];
    buffer[c] = static_cast<float>(sum);
  }
}

void ResizeSuperSampleAccumulateRowC4(const uint8_t* src, int srcStep, int pixels, int rows,
                                      uint32_t* buffer) {
  int p = 0;
  for (; p + 2 <= pixels; p += 2) AccumulateEight(src, srcStep, 4 * p, rows, buffer + 4 * p);
  AccumulatePixels(src, srcStep, p, pixels, rows, buffer, 4, 4);
}

void ResizeSuperSampleAccumulateRowC4_16u(const uint16_t* src, int srcStep, int pixels, int rows,
                                          uint32_t* buffer) {
  int p = 0;
  for (; p + 2 <= pixels; p += 2) AccumulateEight(src, srcStep, 4 * p, rows, buffer + 4 * p);
  AccumulatePixels(src, srcStep, p, pixels, rows, buffer, 4, 4);
}

void ResizeSuperSampleAccumulateRowC4_32f(const float* src, int srcStep, int pixels, int rows,
                                          float* buffer) {
  // Every addition is rounded to single precision, so vector and scalar
  // sums agree.
  int p = 0;
  for (; p + 4 <= pixels; p += 4) {
    __m128 sum[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    for (int r = 0; r < rows; ++r) {
      const float* row = RowAt(src, srcStep, r) + 4 * p;
      for (int q = 0; q < 4; ++q) sum[q] = _mm_add_ps(sum[q], _mm_loadu_ps(row + 4 * q));
    }
    for (int q = 0; q < 4; ++q) _mm_store_ps(buffer + 4 * p + 4 * q, sum[q]);
  }
  AccumulatePixels(src, srcStep, p, pixels, rows, buffer, 4, 4);
}

void ResizeSuperSampleAccumulateRow(const uint8_t* src, int srcStep, int pixels, int rows,
                                    uint32_t* buffer, int pixelStride) {
  const int stride = pixelStride == 4 ? 4 : 3;
  int p = 0;
  if (stride == 3) {
    // Four pixels (twelve samples) per step.
    const __m128i zero = _mm_setzero_si128();
    for (; p + 4 <= pixels; p += 4) {
      __m128i sum[3] = {zero, zero, zero};
      for (int r = 0; r < rows; ++r) {
        const uint8_t* row = RowAt(src, srcStep, r) + 3 * p;
        alignas(16) uint8_t bytes[16] = {};
        std::memcpy(bytes, row, 12);
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
        const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
        sum[0] = _mm_add_epi32(sum[0], _mm_unpacklo_epi16(lo, zero));
        sum[1] = _mm_add_epi32(sum[1], _mm_unpackhi_epi16(lo, zero));
        sum[2] = _mm_add_epi32(sum[2], _mm_unpacklo_epi16(hi, zero));
      }
      for (int q = 0; q < 3; ++q) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + 3 * p + 4 * q), sum[q]);
      }
    }
  }
  AccumulatePixels(src, srcStep, p, pixels, rows, buffer, stride, 3);
}

void ResizeSuperSampleAccumulateRow_16u(const uint16_t* src, int srcStep, int pixels, int rows,
                                        uint32_t* buffer, int pixelStride) {
  AccumulatePixels(src, srcStep, 0, pixels, rows, buffer, pixelStride == 4 ? 4 : 3, 3);
}

void ResizeSuperSampleAccumulateRow_32f(const float* src, int srcStep, int pixels, int rows,
                                        float* buffer, int pixelStride) {
  AccumulatePixels(src, srcStep, 0, pixels, rows, buffer, pixelStride == 4 ? 4 : 3, 3);
}

// ---- Kernels ---------------------------------------------------------------

namespace {

// Shapes: one channel, three channels `stride` apart, four channels.
enum class Shape { C1, C3, C4 };

template <class T, Shape shape>
void Accumulate(const T* src, int srcStep, int pixels, int rows, void* buffer, int stride) {
  if constexpr (std::is_same_v<T, float>) {
    float* b = static_cast<float*>(buffer);
    if constexpr (shape == Shape::C1) ResizeSuperSampleAccumulateRowC1_32f(src, srcStep, pixels, rows, b);
    if constexpr (shape == Shape::C3) ResizeSuperSampleAccumulateRow_32f(src, srcStep, pixels, rows, b, stride);
    if constexpr (shape == Shape::C4) ResizeSuperSampleAccumulateRowC4_32f(src, srcStep, pixels, rows, b);
  } else if constexpr (std::is_same_v<T, uint16_t>) {
    uint32_t* b = static_cast<uint32_t*>(buffer);
    if constexpr (shape == Shape::C1) ResizeSuperSampleAccumulateRowC1_16u(src, srcStep, pixels, rows, b);
    if constexpr (shape == Shape::C3) ResizeSuperSampleAccumulateRow_16u(src, srcStep, pixels, rows, b, stride);
    if constexpr (shape == Shape::C4) ResizeSuperSampleAccumulateRowC4_16u(src, srcStep, pixels, rows, b);
  } else {
    uint32_t* b = static_cast<uint32_t*>(buffer);
    if constexpr (shape == Shape::C1) ResizeSuperSampleAccumulateRowC1(src, srcStep, pixels, rows, b);
    if constexpr (shape == Shape::C3) ResizeSuperSampleAccumulateRow(src, srcStep, pixels, rows, b, stride);
    if constexpr (shape == Shape::C4) ResizeSuperSampleAccumulateRowC4(src, srcStep, pixels, rows, b);
  }
}

template <class T, Shape shape>
bool SuperSampleRows(const T* src, T* dst, int srcStep, int dstStep, int sourceColumns,
                     int width, int height, double xScale, double yScale, double areaNorm,
                     int pixelStride, int scaleMode, int sourceRows) {
  if (scaleMode < 0 || scaleMode > 3) return true;
  constexpr int channels = shape == Shape::C1 ? 1 : shape == Shape::C3 ? 3 : 4;
  const int pe = shape == Shape::C1 ? 1 : shape == Shape::C4 ? 4 : pixelStride;
  const int N = sourceColumns;
  // Room for every destination pixel's slot: a destination column past the
  // accumulated columns still gets its block sum (of what lies inside).
  const int slots = width > N ? width : N;
  const int64_t elements = static_cast<int64_t>(slots) * pe;
  if (elements > INT32_MAX / 4) return false;
  const bool integer = scaleMode == 0 && !std::is_same_v<T, float>;
  void* buffer = integer ? static_cast<void*>(AlignedAlloc32<uint8_t>(static_cast<int>(elements * 4)))
                         : static_cast<void*>(AlignedAlloc32<float>(static_cast<int>(elements)));
  if (buffer == nullptr) return false;
  float* fb = static_cast<float*>(buffer);
  uint32_t* ib = static_cast<uint32_t*>(buffer);

  const int kx = static_cast<int>(std::floor(xScale));
  const int ky = static_cast<int>(std::floor(yScale));
  const double fx = xScale - kx;
  const double fy = yScale - ky;
  int64_t rowPos = 0;  // the walk's current source row
  double rowRemainder = 0.0;

  // Adds source row `row` into the buffer, plainly or with a weight; rows
  // outside the region add nothing.
  auto addRow = [&](int64_t row, bool whole, double w) {
    if (row >= sourceRows) return;
    const T* s = RowAt(src, srcStep, row);
    for (int p = 0; p < N; ++p) {
      for (int c = 0; c < channels; ++c) {
        float& e = fb[p * pe + c];
        const double sample = static_cast<double>(s[p * pe + c]);
        e = whole ? static_cast<float>(static_cast<double>(e) + sample)
                  : static_cast<float>(static_cast<double>(e) + sample * w);
      }
    }
  };
  auto entry = [&](int64_t index, int c) -> double {
    return index < N ? static_cast<double>(fb[index * pe + c]) : 0.0;
  };

  T* d = dst;
  for (int r = 0; r < height; ++r, d = reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(d) + dstStep)) {
    std::memset(buffer, 0, static_cast<std::size_t>(elements) * 4);
    // Vertical accumulation.
    if (scaleMode == 0) {
      const int64_t left = sourceRows - rowPos;
      const int rows = left < ky ? static_cast<int>(left < 0 ? 0 : left) : ky;
      if (rows >= 1) Accumulate<T, shape>(RowAt(src, srcStep, rowPos), srcStep, N, rows, buffer, pe);
      rowPos += ky;
    } else if (scaleMode == 2) {
      for (int k = 0; k < ky; ++k) addRow(rowPos++, true, 1.0);
    } else if (r == 0) {
      for (int k = 0; k < ky; ++k) addRow(rowPos++, true, 1.0);
      if (fy != 0.0) addRow(rowPos, false, fy);
      rowRemainder = fy;
    } else {
      const double w = 1.0 - rowRemainder;
      const double t = yScale - w;
      const int n = static_cast<int>(std::floor(t + 1e-7));
      rowRemainder = t - n;
      // The shared row is passed either way: a remainder of at most 1e-7 is
      // dropped rather than the row counted again in this block.
      if (w > 1e-7) addRow(rowPos, false, w);
      ++rowPos;
      for (int k = 0; k < n; ++k) addRow(rowPos++, true, 1.0);
      if (rowRemainder > 1e-7) addRow(rowPos, false, rowRemainder);
    }

    // Horizontal pass, in place. Every destination column gets its block;
    // the part of a block past the accumulated columns (past the region)
    // counts nothing.
    if (scaleMode <= 1) {
      for (int j = 0; j < width; ++j) {
        const int64_t first = static_cast<int64_t>(j) * kx;
        const int64_t end = first + kx < N ? first + kx : N;
        for (int c = 0; c < channels; ++c) {
          if (integer) {
            uint32_t sum = 0;
            for (int64_t k = first; k < end; ++k) sum += ib[k * pe + c];
            ib[j * pe + c] = sum;
          } else {
            double sum = 0.0;
            for (int64_t k = first; k < end; ++k) sum += fb[k * pe + c];
            fb[j * pe + c] = static_cast<float>(sum);
          }
        }
      }
    } else if (width > 0) {
      double first[4];
      for (int c = 0; c < channels; ++c) {
        double sum = 0.0;
        for (int k = 0; k < kx; ++k) sum += entry(k, c);
        if (fx != 0.0) sum += entry(kx, c) * fx;
        first[c] = sum;
      }
      for (int c = 0; c < channels; ++c) fb[c] = static_cast<float>(first[c]);
      // The walk forms every destination column; shares past the
      // accumulated columns count nothing. The shared entry at the position
      // is passed either way: a remainder of at most 1e-7 is dropped rather
      // than the entry counted again whole.
      int64_t pos = kx;
      double remainder = fx;
      for (int j = 1; j < width; ++j) {
        const double w = 1.0 - remainder;
        const double t = xScale - w;
        const int n = static_cast<int>(std::floor(t + 1e-7));
        remainder = t - n;
        double sums[4];
        for (int c = 0; c < channels; ++c) {
          double sum = 0.0;
          if (w > 1e-7) sum += entry(pos, c) * w;
          for (int k = 1; k <= n; ++k) sum += entry(pos + k, c);
          if (remainder > 1e-7) sum += entry(pos + n + 1, c) * remainder;
          sums[c] = sum;
        }
        pos += n + 1;
        for (int c = 0; c < channels; ++c) fb[j * pe + c] = static_cast<float>(sums[c]);
      }
    }

    // Conversion.
    for (int j = 0; j < width; ++j) {
      for (int c = 0; c < channels; ++c) {
        const double sum = integer ? static_cast<double>(ib[j * pe + c])
                                   : static_cast<double>(fb[j * pe + c]);
        const double v = sum * areaNorm;
        if constexpr (std::is_same_v<T, float>) {
          d[j * pe + c] = static_cast<float>(v);
        } else {
          // Means lie within the sample range; anything past it is held at
          // the range's ends rather than wrapped through the low bits (an
          // unrepresentable value converts to the lowest integer, so to 0).
          constexpr int64_t kMax = std::is_same_v<T, uint8_t> ? 255 : 65535;
          const int64_t n = _mm_cvttsd_si64(_mm_set_sd(v + 0.5));
          d[j * pe + c] = static_cast<T>(n < 0 ? 0 : (n > kMax ? kMax : n));
        }
      }
    }
  }
  AlignedFree32(buffer);
  return true;
}

}  // namespace

#define V3_SS_KERNEL(T, name, shape)                                                       \
  bool name(const T* src, T* dst, int srcStep, int dstStep, int sourceColumns, int width, \
            int height, double xScale, double yScale, double areaNorm, int scaleMode,     \
            int sourceRows) {                                                              \
    return SuperSampleRows<T, shape>(src, dst, srcStep, dstStep, sourceColumns, width,     \
                                     height, xScale, yScale, areaNorm, 0, scaleMode,       \
                                     sourceRows);                                          \
  }
V3_SS_KERNEL(uint8_t, ResizeSuperSampleRowsC1, Shape::C1)
V3_SS_KERNEL(uint16_t, ResizeSuperSampleRowsC1_16u, Shape::C1)
V3_SS_KERNEL(float, ResizeSuperSampleRowsC1_32f, Shape::C1)
V3_SS_KERNEL(uint8_t, ResizeSuperSampleRowsC4, Shape::C4)
V3_SS_KERNEL(uint16_t, ResizeSuperSampleRowsC4_16u, Shape::C4)
V3_SS_KERNEL(float, ResizeSuperSampleRowsC4_32f, Shape::C4)
#undef V3_SS_KERNEL

#define V3_SS_KERNEL(T, name)                                                              \
  bool name(const T* src, T* dst, int srcStep, int dstStep, int sourceColumns, int width, \
            int height, double xScale, double yScale, double areaNorm, int pixelStride,   \
            int scaleMode, int sourceRows) {                                               \
    return SuperSampleRows<T, Shape::C3>(src, dst, srcStep, dstStep, sourceColumns, width, \
                                         height, xScale, yScale, areaNorm, pixelStride,    \
                                         scaleMode, sourceRows);                           \
  }
V3_SS_KERNEL(uint8_t, ResizeSuperSampleRows)
V3_SS_KERNEL(uint16_t, ResizeSuperSampleRows_16u)
V3_SS_KERNEL(float, ResizeSuperSampleRows_32f)
#undef V3_SS_KERNEL

// ---- Driver ----------------------------------------------------------------

int32_t ResizeSuperSample(const void* src, int srcWidth, int srcHeight, int srcStep, int roiX,
                          int roiY, int roiWidth, int roiHeight, void* dst, int dstStep,
                          int dstWidth, int dstHeight, double xFactor, double yFactor,
                          int pixelStride, int channels, int dataType, int planar,
                          int clipToFactors) {
  if (src == nullptr || dst == nullptr) return kStatusNullPointer;
  if (srcWidth <= 0 || srcHeight <= 0) return kStatusBadSize;
  if (srcStep <= 0 || dstStep <= 0) return kStatusBadStep;
  if (roiX < 0 || roiY < 0 || roiWidth <= 0 || roiHeight <= 0) return kStatusBadSize;
  if (roiX >= srcWidth || roiY >= srcHeight) return kStatusRoiOutside;
  if (dstWidth <= 0 || dstHeight <= 0) return kStatusBadSize;
  // Non-positive factors would give infinite or negative block sizes, and
  // blocks smaller than a pixel are not a reduction.
  if (!(xFactor > 0.0) || !(yFactor > 0.0)) return kStatusBadFactor;
  // The packed kernels serve one channel, three channels 3 or 4 samples
  // apart and four channels 4 apart.
  if (!planar && !(channels == 1 || (channels == 3 && (pixelStride == 3 || pixelStride == 4)) ||
                   (channels == 4 && pixelStride == 4))) {
    return kStatusBadSize;
  }

  const int W = static_cast<int64_t>(roiX) + roiWidth > srcWidth ? srcWidth - roiX : roiWidth;
  const int H = static_cast<int64_t>(roiY) + roiHeight > srcHeight ? srcHeight - roiY : roiHeight;
  double xScale, yScale, areaNorm;
  if (clipToFactors) {
    int m = TruncToInt32(W * xFactor + 1e-7);
    if (m < dstWidth) dstWidth = m < 1 ? 1 : m;
    m = TruncToInt32(H * yFactor + 1e-7);
    if (m < dstHeight) dstHeight = m < 1 ? 1 : m;
    xScale = 1.0 / xFactor;
    yScale = 1.0 / yFactor;
    areaNorm = xFactor * yFactor;
  } else {
    if (TruncToInt32((W - 1) / xFactor + 1e-7) < dstWidth - 1) {
      const int m = TruncToInt32(W / xFactor + 1e-7) + 1;
      dstWidth = m < 1 ? 1 : m;
    }
    if (TruncToInt32((H - 1) / yFactor + 1e-7) < dstHeight - 1) {
      const int m = TruncToInt32(H / yFactor + 1e-7) + 1;
      dstHeight = m < 1 ? 1 : m;
    }
    xScale = xFactor;
    yScale = yFactor;
    areaNorm = 1.0 / (xFactor * yFactor);
  }
  if (!(xScale >= 1.0) || !(yScale >= 1.0) || !std::isfinite(xScale) || !std::isfinite(yScale)) {
    return kStatusBadFactor;
  }
  const double columns = std::floor((dstWidth + 1.0) * xScale) + 1.0;
  const int sourceColumns = columns < W ? static_cast<int>(columns) : W;
  const double gx = xScale - std::trunc(xScale);
  const double gy = yScale - std::trunc(yScale);
  const int scaleMode = (gx != 0.0 ? 2 : 0) | (gy != 0.0 ? 1 : 0);

  const int sampleSize = dataType == kType16u ? 2 : dataType == kType32f ? 4 : 1;
  const std::ptrdiff_t offset =
      static_cast<std::ptrdiff_t>(roiY) * srcStep +
      static_cast<std::ptrdiff_t>(roiX) * (planar ? 1 : pixelStride) * sampleSize;

  bool ok = true;
  auto call = [&](const void* from, void* to, bool onePlane) {
    const uint8_t* s = static_cast<const uint8_t*>(from) + offset;
    auto run = [&](auto* typed, auto c1, auto c4, auto c3) {
      using T = std::remove_pointer_t<decltype(typed)>;
      const T* ts = reinterpret_cast<const T*>(s);
      T* td = static_cast<T*>(to);
      if (onePlane || channels == 1) {
        ok &= c1(ts, td, srcStep, dstStep, sourceColumns, dstWidth, dstHeight, xScale, yScale,
                 areaNorm, scaleMode, H);
      } else if (channels == 4) {
        ok &= c4(ts, td, srcStep, dstStep, sourceColumns, dstWidth, dstHeight, xScale, yScale,
                 areaNorm, scaleMode, H);
      } else {
        ok &= c3(ts, td, srcStep, dstStep, sourceColumns, dstWidth, dstHeight, xScale, yScale,
                 areaNorm, pixelStride, scaleMode, H);
      }
    };
    if (dataType == kType8u) {
      run(static_cast<uint8_t*>(nullptr), ResizeSuperSampleRowsC1, ResizeSuperSampleRowsC4,
          ResizeSuperSampleRows);
    } else if (dataType == kType16u) {
      run(static_cast<uint16_t*>(nullptr), ResizeSuperSampleRowsC1_16u,
          ResizeSuperSampleRowsC4_16u, ResizeSuperSampleRows_16u);
    } else if (dataType == kType32f) {
      run(static_cast<float*>(nullptr), ResizeSuperSampleRowsC1_32f, ResizeSuperSampleRowsC4_32f,
          ResizeSuperSampleRows_32f);
    }
  };
  if (!planar) {
    call(src, dst, false);
  } else {
    const void* const* srcPlanes = static_cast<const void* const*>(src);
    void* const* dstPlanes = static_cast<void* const*>(dst);
    const int planes = channels == 3 ? 3 : 4;
    for (int p = 0; p < planes; ++p) call(srcPlanes[p], dstPlanes[p], true);
  }
  return ok ? kStatusOk : kStatusNoMemory;
}

}  // namespace ResizeVariant3
