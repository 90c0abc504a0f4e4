// The entry, the general resize core and the Lanczos tap weights of the
// processor index 2 resize. All position arithmetic is double precision.
#include <cmath>
#include <cstdint>
#include <limits>

#include "variant2/checks.h"
#include "variant2/kernels.h"
#include "variant2/resize_variant2.h"
#include "variant2/work_buffer.h"
#include "variant3/lanczos_window_table.h"

namespace ResizeVariant2 {
namespace {

constexpr double kEps = 1e-7;

// Truncation toward zero; values outside the 32-bit range (and NaN) give
// the most negative value, which makes a derived size one pixel.
std::int32_t Trunc(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

struct Axis {
  std::int32_t count;
  double first;
  double step;
};

// Destination size and sampling grid along one axis (w: clipped region
// size, f: factor).
Axis MapAxis(std::int32_t w, std::int32_t dstSize, double f, double shift, bool nearest,
             bool clipToFactors) {
  Axis a{dstSize, 0.0, 0.0};
  std::int64_t n;
  if (clipToFactors) {
    n = Trunc(w * f + kEps);
    if (nearest) {
      a.step = 1.0 / f;
      a.first = 0.5 * a.step;
    } else {
      a.step = w * f > 1.0 ? (w - 1) / (w * f - 1.0) : 0.0;
    }
  } else {
    n = nearest ? Trunc(w / f + kEps) : std::int64_t{Trunc((w - 1) / f + kEps)} + 1;
    a.step = f;
    if (nearest) a.first = 0.5 * f;
  }
  if (n < a.count) a.count = n < 1 ? 1 : static_cast<std::int32_t>(n);
  a.first += shift;
  return a;
}

// The index and weight tables of one axis. origin: region offset in the
// image; w: clipped region size; avail: image size minus origin; unit:
// elements per index step.
struct AxisTables {
  std::int32_t* index = nullptr;
  void* coef = nullptr;  // Q14 (uint16, pairs for columns), or float
};

void FillAxis(const Axis& a, std::int32_t interpolation, bool q14, bool columns, bool shifted,
              std::int32_t w, std::int32_t avail, std::int32_t origin, std::int64_t unit,
              const AxisTables& t) {
  double p = a.first;
  const std::int32_t last = avail - 1;  // the image's last index, region-relative
  for (std::int32_t k = 0; k < a.count; ++k, p += a.step) {
    std::int32_t i = Trunc(p + kEps);
    // Positions stay inside the region without a shift; a shifted one is
    // only kept inside the image. (A region yielding less than one nearest
    // pixel would otherwise sample beyond it.)
    i = Clamp(i, shifted ? -origin : 0, shifted ? last : w - 1);
    if (interpolation == imaging::InterpolationLinear) {
      const bool atLast = i >= last;
      if (atLast) i = last - 1;
      if (q14) {
        auto* c = static_cast<std::uint16_t*>(t.coef);
        const std::int32_t q = atLast ? 16384 : Clamp(Trunc((p - i) * 16384 + kEps), 0, 16384);
        if (columns) {
          c[2 * k] = static_cast<std::uint16_t>(16384 - q);
          c[2 * k + 1] = static_cast<std::uint16_t>(q);
        } else {
          c[k] = static_cast<std::uint16_t>(q);
        }
      } else {
        const float f = atLast ? 1.0f : static_cast<float>(p - i);
        static_cast<float*>(t.coef)[k] = f;
      }
    } else if (interpolation == imaging::InterpolationCubic) {
      const std::int32_t r = origin + i;  // the image row (column)
      float f;
      if (i >= last) {
        i = last - 2;
        f = 2.0f;
      } else {
        if (r == 0) {
          i += 1;
        } else if (i == last - 1) {
          i -= 1;
        }
        f = static_cast<float>(p - i);
      }
      static_cast<float*>(t.coef)[k] = f;
    } else if (interpolation == imaging::InterpolationLanczos) {
      const float f = static_cast<float>(p - i);
      static_cast<float*>(t.coef)[k] = f;
    }
    t.index[k] = static_cast<std::int32_t>(i * unit);
  }
}

// The blocks of one call, released on every way out.
class CallBlocks {
 public:
  CallBlocks() = default;
  CallBlocks(const CallBlocks&) = delete;
  CallBlocks& operator=(const CallBlocks&) = delete;
  ~CallBlocks() {
    for (int i = 0; i < count_; ++i) AlignedFree32(blocks_[i]);
  }
  template <class T>
  T* Get(std::int64_t n) {
    if (n > std::numeric_limits<std::int32_t>::max() || count_ == kMax) return nullptr;
    T* p = AlignedAlloc32<T>(static_cast<std::int32_t>(n));
    if (p != nullptr) blocks_[count_++] = p;
    return p;
  }

 private:
  static constexpr int kMax = 16;
  void* blocks_[kMax] = {};
  int count_ = 0;
};

}  // namespace

std::int32_t ResizeImage_8u_C3R(const std::uint8_t* src, imaging::ImageSize srcSize,
                                std::int32_t srcStep, imaging::ImageRect srcRoi, std::uint8_t* dst,
                                std::int32_t dstStep, imaging::ImageSize dstSize, double xFactor,
                                double yFactor, std::int32_t interpolation) {
  if (interpolation == imaging::InterpolationSuperSample && xFactor <= 1.0 && yFactor <= 1.0) {
    return ResizeSuperSample(src, srcSize.width, srcSize.height, srcStep, srcRoi.x, srcRoi.y,
                             srcRoi.width, srcRoi.height, dst, dstStep, dstSize.width,
                             dstSize.height, xFactor, yFactor, 3, 3, 0, 0, 1);
  }
  return ResizeCore(src, srcSize.width, srcSize.height, srcStep, srcRoi.x, srcRoi.y, srcRoi.width,
                    srcRoi.height, dst, dstStep, dstSize.width, dstSize.height, xFactor, yFactor,
                    0.0, 0.0, 3, 3, 0, 0, interpolation, 1);
}

std::int32_t ResizeCore(const void* src, std::int32_t srcWidth, std::int32_t srcHeight,
                        std::int32_t srcStep, std::int32_t roiX, std::int32_t roiY,
                        std::int32_t roiWidth, std::int32_t roiHeight, void* dst,
                        std::int32_t dstStep, std::int32_t dstWidth, std::int32_t dstHeight,
                        double xFactor, double yFactor, double xShift, double yShift,
                        std::int32_t pixelStride, std::int32_t channels, std::int32_t dataType,
                        std::int32_t planar, std::int32_t interpolation,
                        std::int32_t clipToFactors) {
  using namespace imaging;
  const std::int32_t status =
      CheckImageArguments(src, srcWidth, srcHeight, srcStep, roiX, roiY, roiWidth, roiHeight, dst,
                          dstStep, dstWidth, dstHeight);
  if (status != ResizeStatusOk) return status;
  if (!(xFactor > 0.0) || !(yFactor > 0.0)) return ResizeStatusBadFactor;
  if (interpolation != InterpolationNearest && interpolation != InterpolationLinear &&
      interpolation != InterpolationCubic && interpolation != InterpolationLanczos) {
    return ResizeStatusBadInterpolation;
  }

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

  const std::int32_t w = roiWidth > srcWidth - roiX ? srcWidth - roiX : roiWidth;
  const std::int32_t h = roiHeight > srcHeight - roiY ? srcHeight - roiY : roiHeight;
  const bool nearest = interpolation == InterpolationNearest;
  const Axis xs = MapAxis(w, dstWidth, xFactor, xShift, nearest, clipToFactors != 0);
  const Axis ys = MapAxis(h, dstHeight, yFactor, yShift, nearest, clipToFactors != 0);
  const std::int32_t dstW = xs.count;
  const std::int32_t dstH = ys.count;

  // Codes other than 16u and 32f are sized and served as 8u; a packed pixel
  // narrower than the samples a kernel takes from it is refused, and so is
  // an image whose offsets do not fit the 32-bit tables.
  if (dataType != 1 && dataType != 2) dataType = 0;
  const bool oneChannel = planar != 0 || channels == 1;
  const std::int32_t perPixel = oneChannel ? 1 : (channels == 3 ? 3 : 4);
  if (planar == 0 && pixelStride < perPixel) return ResizeStatusBadSize;
  const std::int32_t elemShift = dataType == 1 ? 1 : (dataType == 2 ? 2 : 0);
  const std::int32_t srcStepE = srcStep >> elemShift;
  const std::int32_t dstStepE = dstStep >> elemShift;
  const std::int64_t colUnit = oneChannel ? 1 : pixelStride;
  if (std::int64_t{srcHeight} * srcStepE + std::int64_t{srcWidth} * colUnit >
      std::numeric_limits<std::int32_t>::max()) {
    return ResizeStatusBadSize;
  }

  const bool q14 = interpolation == InterpolationLinear && dataType != 2;
  CallBlocks blocks;
  AxisTables rows, cols;
  rows.index = blocks.Get<std::int32_t>(dstH);
  if (rows.index == nullptr) return ResizeStatusNoMemory;
  cols.index = blocks.Get<std::int32_t>(dstW);
  if (cols.index == nullptr) return ResizeStatusNoMemory;
  if (!nearest) {
    if (q14) {
      rows.coef = blocks.Get<std::int16_t>(dstH);
      if (rows.coef == nullptr) return ResizeStatusNoMemory;
      cols.coef = blocks.Get<std::int16_t>(2 * std::int64_t{dstW});
    } else {
      rows.coef = blocks.Get<float>(dstH);
      if (rows.coef == nullptr) return ResizeStatusNoMemory;
      cols.coef = blocks.Get<float>(dstW);
    }
    if (cols.coef == nullptr) return ResizeStatusNoMemory;
  }
  FillAxis(ys, interpolation, q14, false, yShift != 0.0, h, srcHeight - roiY, roiY, srcStepE, rows);
  FillAxis(xs, interpolation, q14, true, xShift != 0.0, w, srcWidth - roiX, roiX, colUnit, cols);

  const int bufCount = interpolation == InterpolationLinear    ? 2
                       : interpolation == InterpolationCubic   ? 4
                       : interpolation == InterpolationLanczos ? 6
                                                               : 0;
  const std::int64_t bufLen = oneChannel      ? std::int64_t{dstW} + 4
                              : channels == 3 ? 3 * std::int64_t{dstW} + 12
                                              : 4 * std::int64_t{dstW} + 16;
  void* buf[6] = {};
  for (int b = 0; b < bufCount; ++b) {
    buf[b] = q14 ? static_cast<void*>(blocks.Get<std::int16_t>(bufLen))
                 : static_cast<void*>(blocks.Get<float>(bufLen));
    if (buf[b] == nullptr) return ResizeStatusNoMemory;
  }
  float* rowWeights = nullptr;
  float* colWeights = nullptr;
  if (interpolation == InterpolationLanczos) {
    colWeights = blocks.Get<float>(6 * std::int64_t{dstW});
    if (colWeights == nullptr) return ResizeStatusNoMemory;
    LanczosTapWeights(static_cast<const float*>(cols.coef), dstW, colWeights, LanczosWindowTable);
    rowWeights = blocks.Get<float>(6 * std::int64_t{dstH});
    if (rowWeights == nullptr) return ResizeStatusNoMemory;
    LanczosTapWeights(static_cast<const float*>(rows.coef), dstH, rowWeights, LanczosWindowTable);
  }

  int slot = interpolation == InterpolationLanczos  ? 0
             : interpolation == InterpolationCubic  ? 6
             : interpolation == InterpolationLinear ? 12
                                                    : 18;
  if (oneChannel) {
    slot += 3;
  } else if (nearest && channels == 4) {
    slot = 24;
  }
  const ResizeKernel& kernel = ResizeKernelTable[slot + dataType];
  const std::int32_t rowStepAtMostOne =
      clipToFactors != 0 ? (yFactor >= 1.0 ? 1 : 0) : (yFactor < 1.0 ? 1 : 0);
  const std::int32_t kStride = planar != 0 ? 0 : pixelStride;
  const std::int32_t kChannels = planar != 0 ? 0 : channels;
  float* f[6];
  for (int b = 0; b < 6; ++b) f[b] = static_cast<float*>(buf[b]);

  auto run = [&](const void* s, void* d) {
    if (kernel.nearest != nullptr) {
      kernel.nearest(s, d, dstStepE, dstW, dstH, rows.index, cols.index, kStride);
    } else if (kernel.linear != nullptr) {
      kernel.linear(s, d, srcStepE, dstStepE, dstW, dstH, rows.index, cols.index, rows.coef,
                    cols.coef, buf[0], buf[1], kStride, kChannels);
    } else if (kernel.cubic != nullptr) {
      kernel.cubic(s, d, srcStepE, dstStepE, dstW, dstH, rows.index, cols.index,
                   static_cast<const float*>(rows.coef), static_cast<const float*>(cols.coef), f[0],
                   f[1], f[2], f[3], kStride, kChannels);
    } else {
      kernel.lanczos(s, d, srcStepE, dstStepE, dstW, dstH, rows.index, cols.index, rowWeights,
                     colWeights, f[0], f[1], f[2], f[3], f[4], f[5], roiX, roiY, srcWidth - roiX,
                     srcHeight - roiY, rowStepAtMostOne, kStride, kChannels);
    }
  };

  const std::int64_t elem = std::int64_t{1} << elemShift;
  const std::int64_t rowOffset = std::int64_t{roiY} * srcStep;
  if (planar == 0) {
    run(static_cast<const std::uint8_t*>(src) + rowOffset + std::int64_t{roiX} * pixelStride * elem,
        dst);
  } else {
    const int planes = channels == 3 ? 3 : 4;
    auto* srcPlanes = static_cast<const void* const*>(src);
    auto* dstPlanes = static_cast<void* const*>(dst);
    for (int p = 0; p < planes; ++p) {
      run(static_cast<const std::uint8_t*>(srcPlanes[p]) + rowOffset + roiX * elem, dstPlanes[p]);
    }
  }
  return ResizeStatusOk;
}

void LanczosTapWeights(const float* fractions, std::int32_t n, float* out, const float*) {
  const float* table = LanczosWindowTable;
  for (std::int32_t i = 0; i < n; ++i) {
    const float x0 = -2.0f - fractions[i];
    for (int k = 0; k < 6; ++k) {
      const float x = k == 0 ? x0 : x0 + static_cast<float>(k);
      float weight = 0.0f;
      // Distances of 3 or more weigh nothing; so does a NaN fraction (from
      // a NaN shift), which must not become a table index.
      if (x > -3.0 && x < 3.0) {
        const float q = static_cast<float>(static_cast<double>(std::fabs(x)) * 100.0);
        const std::int32_t j = static_cast<std::int32_t>(q);
        const float f = q - static_cast<float>(j);
        const float d = table[j + 1] - table[j];
        const float df = d * f;
        weight = df + table[j];
      }
      out[6 * i + k] = weight;
    }
  }
}

}  // namespace ResizeVariant2
