// The resize core: checks, interpolation downgrades, clipping, the mapping of
// destination columns and rows to source positions, and the offset and
// weight tables that the kernel drivers walk.
#include "imaging/resize_core.h"

#include <cstdint>
#include <limits>

#include "common.h"
#include "drivers.h"
#include "imaging/kernels.h"
#include "imaging/resize.h"

namespace imaging {
namespace {

using detail::ToInt;

// Destination size and source positions along one axis.
struct AxisMap {
  std::int32_t count;  // destination columns (rows) to fill
  double start;
  double step;
};

AxisMap MapAxis(std::int32_t w, std::int32_t dstSize, double f, double shift, bool nearest,
                std::int32_t factorMode) {
  AxisMap a{dstSize, 0.0, 0.0};
  if (factorMode == FactorIsMagnification) {
    const double wf = w * f;
    const std::int32_t k = ToInt(wf);
    if (k < a.count) a.count = k < 1 ? 1 : k;
    if (nearest) {
      a.step = 1.0 / f;
      a.start = 0.5 / f;
    } else {
      a.step = wf > 1.0 ? (w - 1) / (wf - 1.0) : 0.0;
    }
  } else {
    if (nearest) {
      const std::int32_t k = ToInt(w / f);
      if (k < a.count) a.count = k < 1 ? 1 : k;
      a.start = 0.5 * f;
    } else {
      const std::int64_t k = ToInt((w - 1) / f);
      if (k + 1 < a.count) a.count = static_cast<std::int32_t>(k + 1);
    }
    a.step = f;
  }
  a.start += shift;
  return a;
}

inline std::int32_t ClampIndex(std::int32_t i, std::int32_t lo, std::int32_t hi) {
  return i < lo ? lo : (i > hi ? hi : i);
}

// Offsets and weights along one axis. origin: region origin; last: the
// source's last index (absolute); unit: elements per index step.
struct AxisTables {
  std::int32_t* offsets = nullptr;
  void* weights = nullptr;  // uint16 (Q14 linear, pairs for columns) or float
};

void FillAxis(const AxisMap& map, std::int32_t interpolation, bool q14, bool columns,
              std::int32_t origin, std::int32_t regionSize, std::int32_t last, std::int64_t unit,
              AxisTables& t) {
  double p = map.start;
  for (std::int32_t c = 0; c < map.count; ++c, p += map.step) {
    std::int32_t i = ToInt(p);
    if (interpolation == InterpolationNearest) {
      // A region shrunk below half a destination pixel maps beyond its end;
      // its last column (row) serves.
      i = ClampIndex(i, 0, regionSize - 1);
      t.offsets[c] = static_cast<std::int32_t>(i * unit);
      continue;
    }
    // Shifted positions are kept inside the source.
    i = ClampIndex(i, -origin, last - origin);
    if (interpolation == InterpolationLinear) {
      const bool atLast = origin + i >= last;
      if (atLast) i -= 1;
      if (q14) {
        auto* w = static_cast<std::uint16_t*>(t.weights);
        std::int32_t q = atLast ? 16384 : ToInt((p - i) * 16384.0);
        q = ClampIndex(q, 0, 16384);
        if (columns) {
          w[2 * c] = static_cast<std::uint16_t>(16384 - q);
          w[2 * c + 1] = static_cast<std::uint16_t>(q);
        } else {
          w[c] = static_cast<std::uint16_t>(q);
        }
      } else {
        const float wf = atLast ? 1.0f : static_cast<float>(p - i);
        static_cast<float*>(t.weights)[c] = wf;
      }
    } else if (interpolation == InterpolationCubic) {
      const std::int32_t s = origin + i;
      float wf;
      if (s >= last) {
        i -= 2;
        wf = 2.0f;
      } else {
        if (s == 0) i += 1;
        if (s == last - 1) i -= 1;
        wf = static_cast<float>(p - i);
      }
      static_cast<float*>(t.weights)[c] = wf;
    } else {  // Lanczos: the fraction of the position
      const float wf = static_cast<float>(p - i);
      static_cast<float*>(t.weights)[c] = wf;
    }
    t.offsets[c] = static_cast<std::int32_t>(i * unit);
  }
}

}  // namespace

std::int32_t ResizeCore(const void* src, std::int32_t srcWidth, std::int32_t srcHeight,
                        std::int32_t srcStep, std::int32_t roiX, std::int32_t roiY,
                        std::int32_t roiWidth, std::int32_t roiHeight, void* dst,
                        std::int32_t dstStep, std::int32_t dstWidth, std::int32_t dstHeight,
                        double xFactor, double yFactor, double xShift, double yShift,
                        std::int32_t pixelStride, std::int32_t channels, std::int32_t dataType,
                        std::int32_t planar, std::int32_t interpolation, std::int32_t factorMode) {
  std::int32_t status =
      detail::CheckImageArguments(src, srcWidth, srcHeight, srcStep, roiX, roiY, roiWidth,
                                  roiHeight, dst, dstStep, dstWidth, dstHeight);
  if (status != ResizeStatusOk) return status;
  if (!(xFactor > 0.0) || !(yFactor > 0.0)) return ResizeStatusBadFactor;
  if (interpolation != InterpolationNearest && interpolation != InterpolationLinear &&
      interpolation != InterpolationCubic && interpolation != InterpolationLanczos) {
    return ResizeStatusBadInterpolation;
  }

  // Small sources cannot feed the wider filters.
  if (srcWidth < 2 || srcHeight < 2) {
    interpolation = InterpolationNearest;
  } else {
    if (interpolation == InterpolationLanczos && (srcWidth < 6 || srcHeight < 6)) {
      interpolation = InterpolationCubic;
    }
    if (interpolation == InterpolationCubic && (srcWidth < 4 || srcHeight < 4)) {
      interpolation = InterpolationLinear;
    }
  }

  // roiX < srcWidth here, so these differences cannot overflow.
  const std::int32_t w = roiWidth > srcWidth - roiX ? srcWidth - roiX : roiWidth;
  const std::int32_t h = roiHeight > srcHeight - roiY ? srcHeight - roiY : roiHeight;

  const bool nearest = interpolation == InterpolationNearest;
  const AxisMap xs = MapAxis(w, dstWidth, xFactor, xShift, nearest, factorMode);
  const AxisMap ys = MapAxis(h, dstHeight, yFactor, yShift, nearest, factorMode);
  const std::int32_t n = xs.count;
  const std::int32_t m = ys.count;

  // Combinations of pixel stride and channel count that would read past a
  // pixel (a stride smaller than the values processed) are refused.
  const std::int32_t perPixel = channels == 1 ? 1 : (channels == 3 ? 3 : 4);
  if (planar == 0 && pixelStride < perPixel) return ResizeStatusBadSize;

  const std::int32_t elem = detail::ElementSize(dataType);
  const std::int32_t srcStepE = srcStep / elem;
  const std::int32_t dstStepE = dstStep / elem;
  // The kernels step in elements: a step shorter than one element would put
  // every row at the same place (and the Lanczos drivers divide by it).
  if (srcStepE < 1 || dstStepE < 1) return ResizeStatusBadStep;
  const bool oneChannel = planar != 0 || channels == 1;
  const std::int64_t colUnit = oneChannel ? 1 : pixelStride;
  // Offsets are 32-bit: an image too large for them cannot be addressed.
  if (std::int64_t{srcHeight} * srcStepE + std::int64_t{srcWidth} * colUnit >
      std::numeric_limits<std::int32_t>::max()) {
    return ResizeStatusBadSize;
  }

  const bool q14 = interpolation == InterpolationLinear && dataType != DataType32f;
  detail::WorkBuffers buffers;
  AxisTables rows, cols;
  rows.offsets = buffers.Get<std::int32_t>(m);
  cols.offsets = buffers.Get<std::int32_t>(n);
  if (rows.offsets == nullptr || cols.offsets == nullptr) return ResizeStatusNoMemory;
  if (!nearest) {
    if (q14) {
      rows.weights = buffers.Get<std::uint16_t>(m);
      cols.weights = buffers.Get<std::uint16_t>(2 * std::int64_t{n});
    } else {
      rows.weights = buffers.Get<float>(m);
      cols.weights = buffers.Get<float>(n);
    }
    if (rows.weights == nullptr || cols.weights == nullptr) return ResizeStatusNoMemory;
  }
  FillAxis(ys, interpolation, q14, false, roiY, h, srcHeight - 1, srcStepE, rows);
  FillAxis(xs, interpolation, q14, true, roiX, w, srcWidth - 1, colUnit, cols);

  // Row buffers: (n + 4) pixels of K values each.
  const std::int64_t k = oneChannel ? 1 : (channels == 3 ? 3 : 4);
  const std::int64_t bufLen = (std::int64_t{n} + 4) * k;
  const int bufCount = interpolation == InterpolationLinear    ? 2
                       : interpolation == InterpolationCubic   ? 4
                       : interpolation == InterpolationLanczos ? 6
                                                               : 0;
  void* rowBuf[6] = {};
  for (int b = 0; b < bufCount; ++b) {
    rowBuf[b] = q14 ? static_cast<void*>(buffers.Get<std::uint16_t>(bufLen))
                    : static_cast<void*>(buffers.Get<float>(bufLen));
    if (rowBuf[b] == nullptr) return ResizeStatusNoMemory;
  }
  float* rowCoef = nullptr;
  float* colCoef = nullptr;
  if (interpolation == InterpolationLanczos) {
    colCoef = buffers.Get<float>(6 * std::int64_t{n});
    rowCoef = buffers.Get<float>(6 * std::int64_t{m});
    if (colCoef == nullptr || rowCoef == nullptr) return ResizeStatusNoMemory;
    LanczosWeights(static_cast<const float*>(cols.weights), n, colCoef);
    LanczosWeights(static_cast<const float*>(rows.weights), m, rowCoef);
  }

  const int base = interpolation == InterpolationLanczos  ? 0
                   : interpolation == InterpolationCubic  ? 6
                   : interpolation == InterpolationLinear ? 12
                                                          : 18;
  const int dt = dataType < 0 || dataType > 2 ? 0 : dataType;
  int slot = base + dt + (oneChannel ? 3 : 0);
  if (nearest && !oneChannel && channels == 4) slot = 24 + dt;
  const ResizeKernel& kernel = ResizeKernelTable[slot];
  const std::int32_t rowStepFlag = (factorMode == FactorIsMagnification && yFactor >= 1.0) ||
                                   (factorMode == FactorIsStep && yFactor < 1.0);

  auto run = [&](const void* s, void* d) {
    if (kernel.nearest != nullptr) {
      kernel.nearest(s, d, dstStepE, n, m, rows.offsets, cols.offsets, pixelStride);
    } else if (kernel.linear != nullptr) {
      kernel.linear(s, d, srcStepE, dstStepE, n, m, rows.offsets, cols.offsets, rows.weights,
                    cols.weights, rowBuf[0], rowBuf[1], pixelStride, channels);
    } else if (kernel.cubic != nullptr) {
      kernel.cubic(s, d, srcStepE, dstStepE, n, m, rows.offsets, cols.offsets,
                   static_cast<const float*>(rows.weights), static_cast<const float*>(cols.weights),
                   static_cast<float*>(rowBuf[0]), static_cast<float*>(rowBuf[1]),
                   static_cast<float*>(rowBuf[2]), static_cast<float*>(rowBuf[3]), pixelStride,
                   channels);
    } else {
      float* const six[6] = {static_cast<float*>(rowBuf[0]), static_cast<float*>(rowBuf[1]),
                             static_cast<float*>(rowBuf[2]), static_cast<float*>(rowBuf[3]),
                             static_cast<float*>(rowBuf[4]), static_cast<float*>(rowBuf[5])};
      kernel.lanczos(s, d, srcStepE, dstStepE, n, m, rows.offsets, cols.offsets, rowCoef, colCoef,
                     six, roiX, roiY, srcWidth - roiX, srcHeight - roiY, rowStepFlag, pixelStride,
                     channels);
    }
  };

  const std::int64_t rowBytes = std::int64_t{roiY} * srcStep;
  if (planar == 0) {
    const auto* s =
        static_cast<const std::uint8_t*>(src) + rowBytes + std::int64_t{roiX} * pixelStride * elem;
    run(s, dst);
  } else {
    const int planes = channels == 3 ? 3 : 4;
    const auto* srcPlanes = static_cast<const void* const*>(src);
    auto* dstPlanes = static_cast<void* const*>(dst);
    for (int pl = 0; pl < planes; ++pl) {
      const auto* s =
          static_cast<const std::uint8_t*>(srcPlanes[pl]) + rowBytes + std::int64_t{roiX} * elem;
      run(s, dstPlanes[pl]);
    }
  }
  return ResizeStatusOk;
}

}  // namespace imaging
