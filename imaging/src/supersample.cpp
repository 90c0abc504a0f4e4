// Supersampling: every destination pixel is the area-weighted mean of the
// source pixels it covers. Each destination row adds its source rows into
// one accumulator row, which is then reduced in place to the pixel sums.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "common.h"
#include "imaging/kernels.h"
#include "imaging/resize_core.h"

namespace imaging {
namespace detail {
namespace {

constexpr double kEpsilon = 1e-7;

// e: elements per pixel; the first `channels` of them are averaged.
template <class T, class Acc>
void SumWholeRows(const std::uint8_t* rowBytes, std::int32_t srcStep, std::int32_t a,
                  std::int32_t r, Acc* acc, std::int32_t e, std::int32_t channels) {
  for (std::int32_t y = 0; y < r; ++y, rowBytes += srcStep) {
    const T* row = reinterpret_cast<const T*>(rowBytes);
    for (std::int32_t x = 0; x < a; ++x) {
      for (std::int32_t c = 0; c < channels; ++c) {
        const std::int32_t i = x * e + c;
        if constexpr (std::is_same_v<Acc, std::uint32_t>) {
          acc[i] += row[i];
        } else {
          const float v = static_cast<float>(static_cast<double>(acc[i]) + row[i]);
          acc[i] = v;
        }
      }
    }
  }
}

template <class T>
void AddWeightedRow(const T* row, std::int32_t a, double w, float* acc, std::int32_t e,
                    std::int32_t channels) {
  for (std::int32_t x = 0; x < a; ++x) {
    for (std::int32_t c = 0; c < channels; ++c) {
      const std::int32_t i = x * e + c;
      const float v = static_cast<float>(static_cast<double>(acc[i]) + row[i] * w);
      acc[i] = v;
    }
  }
}

// The whole-row adders: r source rows from `row` on, the first a pixels of
// each, into the accumulator (32-bit unsigned sums for 8- and 16-bit
// samples, floats for float samples).
void SumWholeRows8uC1(const std::uint8_t* row, std::int32_t srcStep, std::int32_t a, std::int32_t r,
                      std::uint32_t* acc) {
  SumWholeRows<std::uint8_t>(row, srcStep, a, r, acc, 1, 1);
}
void SumWholeRows8uC3(const std::uint8_t* row, std::int32_t srcStep, std::int32_t a, std::int32_t r,
                      std::uint32_t* acc, std::int32_t pixelStride) {
  SumWholeRows<std::uint8_t>(row, srcStep, a, r, acc, pixelStride, 3);
}
void SumWholeRows8uC4(const std::uint8_t* row, std::int32_t srcStep, std::int32_t a, std::int32_t r,
                      std::uint32_t* acc) {
  SumWholeRows<std::uint8_t>(row, srcStep, a, r, acc, 4, 4);
}
void SumWholeRows16uC1(const std::uint8_t* row, std::int32_t srcStep, std::int32_t a,
                       std::int32_t r, std::uint32_t* acc) {
  SumWholeRows<std::uint16_t>(row, srcStep, a, r, acc, 1, 1);
}
void SumWholeRows16uC3(const std::uint8_t* row, std::int32_t srcStep, std::int32_t a,
                       std::int32_t r, std::uint32_t* acc, std::int32_t pixelStride) {
  SumWholeRows<std::uint16_t>(row, srcStep, a, r, acc, pixelStride, 3);
}
void SumWholeRows16uC4(const std::uint8_t* row, std::int32_t srcStep, std::int32_t a,
                       std::int32_t r, std::uint32_t* acc) {
  SumWholeRows<std::uint16_t>(row, srcStep, a, r, acc, 4, 4);
}
void SumWholeRows32fC1(const std::uint8_t* row, std::int32_t srcStep, std::int32_t a,
                       std::int32_t r, float* acc) {
  SumWholeRows<float>(row, srcStep, a, r, acc, 1, 1);
}
void SumWholeRows32fC3(const std::uint8_t* row, std::int32_t srcStep, std::int32_t a,
                       std::int32_t r, float* acc, std::int32_t pixelStride) {
  SumWholeRows<float>(row, srcStep, a, r, acc, pixelStride, 3);
}
void SumWholeRows32fC4(const std::uint8_t* row, std::int32_t srcStep, std::int32_t a,
                       std::int32_t r, float* acc) {
  SumWholeRows<float>(row, srcStep, a, r, acc, 4, 4);
}

// Adds whole rows through the adder of the sample type and layout; integer
// samples into a float accumulator (fractional spans) are added one by one.
template <class T, class Acc>
void AddWholeRows(const std::uint8_t* row, std::int32_t srcStep, std::int32_t a, std::int32_t r,
                  Acc* acc, std::int32_t e, std::int32_t channels) {
  if constexpr (std::is_same_v<T, std::uint8_t> && std::is_same_v<Acc, std::uint32_t>) {
    if (channels == 1) return SumWholeRows8uC1(row, srcStep, a, r, acc);
    if (channels == 4) return SumWholeRows8uC4(row, srcStep, a, r, acc);
    return SumWholeRows8uC3(row, srcStep, a, r, acc, e);
  } else if constexpr (std::is_same_v<T, std::uint16_t> && std::is_same_v<Acc, std::uint32_t>) {
    if (channels == 1) return SumWholeRows16uC1(row, srcStep, a, r, acc);
    if (channels == 4) return SumWholeRows16uC4(row, srcStep, a, r, acc);
    return SumWholeRows16uC3(row, srcStep, a, r, acc, e);
  } else if constexpr (std::is_same_v<T, float> && std::is_same_v<Acc, float>) {
    if (channels == 1) return SumWholeRows32fC1(row, srcStep, a, r, acc);
    if (channels == 4) return SumWholeRows32fC4(row, srcStep, a, r, acc);
    return SumWholeRows32fC3(row, srcStep, a, r, acc, e);
  } else {
    SumWholeRows<T>(row, srcStep, a, r, acc, e, channels);
  }
}

struct Geometry {
  std::int32_t a, n, m;
  double sx, sy, q;
  std::int32_t spanKind;
  std::int32_t rows;  // source rows in the clipped region
};

// One image or plane. e: elements per pixel, channels: values averaged.
template <class T, class Acc>
bool SuperSampleRowsTyped(const std::uint8_t* src, std::uint8_t* dst, std::int32_t srcStep,
                          std::int32_t dstStep, const Geometry& g, std::int32_t e,
                          std::int32_t channels) {
  // The accumulator has room for every destination pixel's sum even when
  // the destination keeps a column past the accumulated width.
  const std::int64_t pixels = g.a > g.n ? g.a : g.n;
  WorkBuffers buffers;
  Acc* acc = buffers.Get<Acc>(pixels * e);
  if (acc == nullptr) return false;

  const std::int32_t ix = static_cast<std::int32_t>(std::floor(g.sx));
  const std::int32_t iy = static_cast<std::int32_t>(std::floor(g.sy));
  const double fx = g.sx - ix;
  const double fy = g.sy - iy;
  const bool wholeRows = g.spanKind == 0 || g.spanKind == 2;
  const bool wholeCols = g.spanKind == 0 || g.spanKind == 1;

  // Rows past the clipped region (a degenerate region, or a span that ends
  // a hair past it) read the region's last row.
  auto rowAt = [&](std::int64_t index) {
    const std::int64_t y = index < g.rows ? index : g.rows - 1;
    return reinterpret_cast<const T*>(src + y * srcStep);
  };
  auto addWhole = [&](std::int64_t index, std::int32_t count) {
    if constexpr (std::is_same_v<Acc, std::uint32_t>) {
      const std::int64_t inside =
          index >= g.rows ? 0 : (g.rows - index < count ? g.rows - index : count);
      if (inside > 0) {
        AddWholeRows<T>(reinterpret_cast<const std::uint8_t*>(rowAt(index)), srcStep, g.a,
                        static_cast<std::int32_t>(inside), acc, e, channels);
      }
      for (std::int64_t k = inside; k < count; ++k) {
        AddWholeRows<T>(reinterpret_cast<const std::uint8_t*>(rowAt(g.rows - 1)), srcStep, g.a, 1,
                        acc, e, channels);
      }
    } else {
      for (std::int32_t k = 0; k < count; ++k) {
        AddWholeRows<T>(reinterpret_cast<const std::uint8_t*>(rowAt(index + k)), srcStep, g.a, 1,
                        acc, e, channels);
      }
    }
  };
  auto addWeighted = [&](std::int64_t index, double w) {
    if constexpr (std::is_same_v<Acc, float>)
      AddWeightedRow<T>(rowAt(index), g.a, w, acc, e, channels);
  };

  std::int64_t row = 0;  // the row position R, as a row index
  double rowCarry = 0.0;
  for (std::int32_t r = 0; r < g.m; ++r, dst += dstStep) {
    std::memset(acc, 0, sizeof(Acc) * static_cast<std::size_t>(pixels * e));

    // Vertical pass.
    if (wholeRows) {
      addWhole(row, iy);
      row += iy;
    } else if (r == 0) {
      addWhole(row, iy);
      row += iy;
      addWeighted(row, fy);
      rowCarry = fy;
    } else {
      const double w0 = 1.0 - rowCarry;
      const double gap = g.sy - w0;
      const double k = std::floor(gap + kEpsilon);
      const double tail = gap - k;
      // The shared row is done with either way: a remainder of at most 1e-7
      // is dropped, since adding the row whole again would count it twice.
      if (w0 > kEpsilon) addWeighted(row, w0);
      ++row;
      const auto whole = static_cast<std::int32_t>(k);
      addWhole(row, whole);
      row += whole;
      if (tail > kEpsilon) addWeighted(row, tail);
      rowCarry = tail;
    }

    // Horizontal pass, in place: sum j reads only pixels at or after j;
    // pixels past the accumulated width read its last pixel, saved first.
    Acc last[4] = {};
    for (std::int32_t c = 0; c < channels; ++c) last[c] = acc[(g.a - 1) * e + c];
    auto at = [&](std::int64_t p, std::int32_t c) -> Acc {
      return p < g.a ? acc[p * e + c] : last[c];
    };
    for (std::int32_t c = 0; c < channels; ++c) {
      if (wholeCols) {
        for (std::int32_t j = 0; j < g.n; ++j) {
          const std::int64_t first = std::int64_t{j} * ix;
          if constexpr (std::is_same_v<Acc, std::uint32_t>) {
            std::uint32_t sum = 0;
            for (std::int32_t k = 0; k < ix; ++k) sum += at(first + k, c);
            acc[j * e + c] = sum;
          } else {
            double sum = 0.0;
            for (std::int32_t k = 0; k < ix; ++k) sum += at(first + k, c);
            const float v = static_cast<float>(sum);
            acc[j * e + c] = v;
          }
        }
        continue;
      }
      if constexpr (std::is_same_v<Acc, float>) {
        double sum = 0.0;
        for (std::int32_t k = 0; k < ix; ++k) sum += at(k, c);
        sum += at(ix, c) * fx;
        std::int64_t p = ix;
        double carry = fx;
        {
          const float v = static_cast<float>(sum);
          acc[c] = v;
        }
        for (std::int32_t j = 1; j < g.n; ++j) {
          const double w0 = 1.0 - carry;
          const double gap = g.sx - w0;
          const double k = std::floor(gap + kEpsilon);
          const double tail = gap - k;
          // The shared pixel is passed either way, as in the vertical pass.
          double s = 0.0;
          if (w0 > kEpsilon) s += at(p, c) * w0;
          const std::int64_t start = p + 1;
          const std::int64_t end = p + static_cast<std::int64_t>(k);
          for (std::int64_t x = start; x <= end; ++x) s += at(x, c);
          p = end + 1;
          if (tail > kEpsilon) s += at(p, c) * tail;
          carry = tail;
          const float v = static_cast<float>(s);
          acc[j * e + c] = v;
        }
      }
    }

    // Output.
    T* out = reinterpret_cast<T*>(dst);
    for (std::int32_t j = 0; j < g.n; ++j) {
      for (std::int32_t c = 0; c < channels; ++c) {
        const double v = static_cast<double>(acc[j * e + c]);
        if constexpr (std::is_same_v<T, float>) {
          const float f = static_cast<float>(v * g.q);
          out[j * e + c] = f;
        } else {
          // Means lie within the sample range (sums and weights are never
          // negative); anything above it is held at the top rather than
          // wrapped through the low bits.
          constexpr double kMax = std::is_same_v<T, std::uint8_t> ? 255.0 : 65535.0;
          const double x = v * g.q + 0.5;
          out[j * e + c] = static_cast<T>(static_cast<std::int32_t>(x < kMax ? x : kMax));
        }
      }
    }
  }
  return true;
}

// Span kind 0 with integer samples accumulates in 32-bit integers; every
// other case in floats.
template <class T>
bool SuperSampleRows(const std::uint8_t* src, std::uint8_t* dst, std::int32_t srcStep,
                     std::int32_t dstStep, const Geometry& g, std::int32_t e,
                     std::int32_t channels) {
  if constexpr (!std::is_same_v<T, float>) {
    if (g.spanKind == 0) {
      return SuperSampleRowsTyped<T, std::uint32_t>(src, dst, srcStep, dstStep, g, e, channels);
    }
  }
  return SuperSampleRowsTyped<T, float>(src, dst, srcStep, dstStep, g, e, channels);
}

}  // namespace

// The nine row kernels. Besides the geometry they take the number of rows
// in the clipped region, so that a span reaching past the region never
// reads beyond it. Each returns whether its accumulator row was allocated.
#define NVR_SUPERSAMPLE_KERNEL(name, T, E, CH)                                               \
  bool name(const std::uint8_t* src, std::uint8_t* dst, std::int32_t srcStep,                \
            std::int32_t dstStep, std::int32_t a, std::int32_t n, std::int32_t m, double sx, \
            double sy, double q, std::int32_t spanKind, std::int32_t regionRows) {           \
    const Geometry g{a, n, m, sx, sy, q, spanKind, regionRows};                              \
    return SuperSampleRows<T>(src, dst, srcStep, dstStep, g, E, CH);                         \
  }
#define NVR_SUPERSAMPLE_KERNEL_C3(name, T)                                                   \
  bool name(const std::uint8_t* src, std::uint8_t* dst, std::int32_t srcStep,                \
            std::int32_t dstStep, std::int32_t a, std::int32_t n, std::int32_t m, double sx, \
            double sy, double q, std::int32_t pixelStride, std::int32_t spanKind,            \
            std::int32_t regionRows) {                                                       \
    const Geometry g{a, n, m, sx, sy, q, spanKind, regionRows};                              \
    return SuperSampleRows<T>(src, dst, srcStep, dstStep, g, pixelStride, 3);                \
  }
NVR_SUPERSAMPLE_KERNEL(SuperSampleRows8uC1, std::uint8_t, 1, 1)
NVR_SUPERSAMPLE_KERNEL_C3(SuperSampleRows8uC3, std::uint8_t)
NVR_SUPERSAMPLE_KERNEL(SuperSampleRows8uC4, std::uint8_t, 4, 4)
NVR_SUPERSAMPLE_KERNEL(SuperSampleRows16uC1, std::uint16_t, 1, 1)
NVR_SUPERSAMPLE_KERNEL_C3(SuperSampleRows16uC3, std::uint16_t)
NVR_SUPERSAMPLE_KERNEL(SuperSampleRows16uC4, std::uint16_t, 4, 4)
NVR_SUPERSAMPLE_KERNEL(SuperSampleRows32fC1, float, 1, 1)
NVR_SUPERSAMPLE_KERNEL_C3(SuperSampleRows32fC3, float)
NVR_SUPERSAMPLE_KERNEL(SuperSampleRows32fC4, float, 4, 4)
#undef NVR_SUPERSAMPLE_KERNEL
#undef NVR_SUPERSAMPLE_KERNEL_C3

}  // namespace detail

std::int32_t ResizeSuperSample(const void* src, std::int32_t srcWidth, std::int32_t srcHeight,
                               std::int32_t srcStep, std::int32_t roiX, std::int32_t roiY,
                               std::int32_t roiWidth, std::int32_t roiHeight, void* dst,
                               std::int32_t dstStep, std::int32_t dstWidth, std::int32_t dstHeight,
                               double xFactor, double yFactor, std::int32_t pixelStride,
                               std::int32_t channels, std::int32_t dataType, std::int32_t planar,
                               std::int32_t factorMode) {
  using detail::ToInt;
  std::int32_t status =
      detail::CheckImageArguments(src, srcWidth, srcHeight, srcStep, roiX, roiY, roiWidth,
                                  roiHeight, dst, dstStep, dstWidth, dstHeight);
  if (status != ResizeStatusOk) return status;

  detail::Geometry g{};
  const std::int32_t w = roiWidth > srcWidth - roiX ? srcWidth - roiX : roiWidth;
  const std::int32_t h = roiHeight > srcHeight - roiY ? srcHeight - roiY : roiHeight;
  g.rows = h;
  g.n = dstWidth;
  g.m = dstHeight;
  if (factorMode == FactorIsMagnification) {
    const std::int32_t kx = ToInt(w * xFactor);
    if (kx < g.n) g.n = kx < 1 ? 1 : kx;
    const std::int32_t ky = ToInt(h * yFactor);
    if (ky < g.m) g.m = ky < 1 ? 1 : ky;
    g.sx = 1.0 / xFactor;
    g.sy = 1.0 / yFactor;
    g.q = xFactor * yFactor;
  } else {
    if (std::int64_t{g.n} - 1 > ToInt((w - 1) / xFactor)) {
      const std::int64_t k = std::int64_t{ToInt(w / xFactor)} + 1;
      g.n = k < 1 ? 1 : static_cast<std::int32_t>(k);
    }
    if (std::int64_t{g.m} - 1 > ToInt((h - 1) / yFactor)) {
      const std::int64_t k = std::int64_t{ToInt(h / yFactor)} + 1;
      g.m = k < 1 ? 1 : static_cast<std::int32_t>(k);
    }
    g.sx = xFactor;
    g.sy = yFactor;
    g.q = 1.0 / (xFactor * yFactor);
  }
  // Spans below one source pixel (and factors that are not positive
  // numbers) are outside what area averaging can do.
  if (!(g.sx >= 1.0) || !(g.sy >= 1.0) || !std::isfinite(g.sx) || !std::isfinite(g.sy)) {
    return ResizeStatusBadFactor;
  }
  // A span longer than the clipped region only arises for a region smaller
  // than one destination pixel, whose axis then has a single pixel. That
  // pixel becomes the mean of the whole region on that axis: repeating the
  // edge over the full span would cost work in proportion to the span (a
  // factor of 1e-9 runs for minutes) and wrap the integer sums.
  if (g.sx > w || g.sy > h) {
    if (g.sx > w) g.sx = w;
    if (g.sy > h) g.sy = h;
    g.q = 1.0 / (g.sx * g.sy);
  }
  const double spanA = (g.n + 1.0) * g.sx;
  const std::int64_t aWide =
      spanA >= 2147483647.0 ? std::int64_t{2147483647} : static_cast<std::int64_t>(spanA) + 1;
  g.a = aWide < w ? static_cast<std::int32_t>(aWide) : w;
  g.spanKind = (g.sx - std::trunc(g.sx) != 0.0 ? 2 : 0) + (g.sy - std::trunc(g.sy) != 0.0 ? 1 : 0);

  // A packed pixel must hold the values the kernel reads from it.
  const std::int32_t perPixel = channels == 1 ? 1 : (channels == 4 ? 4 : 3);
  if (planar == 0 && pixelStride < perPixel) return ResizeStatusBadSize;

  const std::int32_t elem = detail::ElementSize(dataType);
  if (dataType < 0 || dataType > 2) return ResizeStatusOk;  // no kernel for it: nothing written

  // The kernel of the data type and layout: one channel (also each plane),
  // four channels, or three channels at the given pixel stride.
  auto kernel = [&](const std::uint8_t* s, std::uint8_t* d, std::int32_t layout) {
    using namespace detail;
    const std::int32_t a = g.a, n = g.n, m = g.m, kind = g.spanKind, rows = g.rows;
    const double sx = g.sx, sy = g.sy, q = g.q;
    switch (dataType * 3 + (layout == 1 ? 0 : (layout == 3 ? 1 : 2))) {
      case 0:
        return SuperSampleRows8uC1(s, d, srcStep, dstStep, a, n, m, sx, sy, q, kind, rows);
      case 1:
        return SuperSampleRows8uC3(s, d, srcStep, dstStep, a, n, m, sx, sy, q, pixelStride, kind,
                                   rows);
      case 2:
        return SuperSampleRows8uC4(s, d, srcStep, dstStep, a, n, m, sx, sy, q, kind, rows);
      case 3:
        return SuperSampleRows16uC1(s, d, srcStep, dstStep, a, n, m, sx, sy, q, kind, rows);
      case 4:
        return SuperSampleRows16uC3(s, d, srcStep, dstStep, a, n, m, sx, sy, q, pixelStride, kind,
                                    rows);
      case 5:
        return SuperSampleRows16uC4(s, d, srcStep, dstStep, a, n, m, sx, sy, q, kind, rows);
      case 6:
        return SuperSampleRows32fC1(s, d, srcStep, dstStep, a, n, m, sx, sy, q, kind, rows);
      case 7:
        return SuperSampleRows32fC3(s, d, srcStep, dstStep, a, n, m, sx, sy, q, pixelStride, kind,
                                    rows);
      default:
        return SuperSampleRows32fC4(s, d, srcStep, dstStep, a, n, m, sx, sy, q, kind, rows);
    }
  };

  const std::int64_t rowBytes = std::int64_t{roiY} * srcStep;
  bool ok = true;
  if (planar == 0) {
    const auto* s =
        static_cast<const std::uint8_t*>(src) + rowBytes + std::int64_t{roiX} * pixelStride * elem;
    auto* d = static_cast<std::uint8_t*>(dst);
    if (channels == 1) {
      ok = kernel(s, d, 1);
    } else if (channels == 4) {
      ok = kernel(s, d, 4);
    } else {
      ok = kernel(s, d, 3);
    }
  } else {
    const int planes = channels == 3 ? 3 : 4;
    const auto* srcPlanes = static_cast<const void* const*>(src);
    auto* dstPlanes = static_cast<void* const*>(dst);
    for (int pl = 0; pl < planes && ok; ++pl) {
      const auto* s =
          static_cast<const std::uint8_t*>(srcPlanes[pl]) + rowBytes + std::int64_t{roiX} * elem;
      ok = kernel(s, static_cast<std::uint8_t*>(dstPlanes[pl]), 1);
    }
  }
  return ok ? ResizeStatusOk : ResizeStatusNoMemory;
}

}  // namespace imaging
