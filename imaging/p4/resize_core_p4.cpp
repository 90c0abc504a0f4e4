// Entry and resize core: argument checks, small-source downgrades,
// clipping, and the per-row and per-column position and weight tables that
// the row kernels walk.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "p4/checks_p4.h"
#include "p4/kernels_p4.h"
#include "p4/resize_p4.h"
#include "p4/work_buffer_p4.h"

namespace imaging::p4 {
namespace {

std::array<float, kLanczosWeightTableSize> MakeLanczosWeightTable() {
  std::array<float, kLanczosWeightTableSize> t{};
  const double pi = std::numbers::pi;
  t[0] = 1.0f;
  for (int n = 1; n <= 300; ++n) {
    const double x = n / 100.0;
    t[n] = static_cast<float>(3.0 * std::sin(pi * x) * std::sin(pi * x / 3.0) / (pi * pi * x * x));
  }
  // The zeros of the window are stored exactly (the one at x = 1 as -0).
  t[100] = -0.0f;
  t[200] = 0.0f;
  t[300] = 0.0f;
  return t;
}

// Every block obtained in one call; all are released when it ends.
class CallBlocks {
 public:
  CallBlocks() = default;
  CallBlocks(const CallBlocks&) = delete;
  CallBlocks& operator=(const CallBlocks&) = delete;
  ~CallBlocks() {
    for (int i = 0; i < count_; ++i) AlignedFree32_P4(blocks_[i]);
  }
  // Null when the count does not fit a 32-bit count or the heap refuses;
  // `ok` then turns false.
  template <class T>
  T* Get(std::int64_t n) {
    T* p = nullptr;
    if (n > 0 && n <= std::numeric_limits<std::int32_t>::max() && count_ < kMax) {
      p = AlignedAlloc32_P4<T>(static_cast<std::int32_t>(n));
    }
    if (p == nullptr) {
      ok = false;
    } else {
      blocks_[count_++] = p;
    }
    return p;
  }
  bool ok = true;

 private:
  static constexpr int kMax = 16;
  void* blocks_[kMax] = {};
  int count_ = 0;
};

// Destination size along one axis: trunc(region x factor + 1e-7), at least 1,
// never more than asked.
std::int32_t ClipDestination(std::int32_t region, double factor, std::int32_t asked) {
  const double n = std::trunc(region * factor + 1e-7);
  if (n < asked) return n < 1.0 ? 1 : static_cast<std::int32_t>(n);
  return asked;
}

inline std::int64_t Index(double t) {
  const double v = std::trunc(t + 1e-7);
  return static_cast<std::int64_t>(std::clamp(v, -4e9, 4e9));
}

enum class Interp { kNearest, kLinear, kCubic, kLanczos };

struct Axis {
  std::int32_t count;   // destination columns (rows)
  std::int32_t region;  // clipped region size
  std::int32_t origin;  // region origin in the source
  std::int32_t size;    // whole source size
  std::int64_t unit;    // elements per source index
  double factor, shift;
};

// Fills the offsets and, by interpolation, the weights or fractions of one
// axis. q14: linear weights of 8u/16u; pairs: column pairs (first, second).
void FillAxis(const Axis& a, Interp interp, bool q14, bool pairs, std::int32_t* ofs,
              std::int16_t* weight16, float* weightF) {
  double step, t;
  if (interp == Interp::kNearest) {
    step = 1.0 / a.factor;
    t = 0.5 * step + a.shift;
  } else {
    const double span = a.region * a.factor;
    step = span > 1.0 ? (a.region - 1) / (span - 1.0) : 0.0;
    t = a.shift;
  }
  // Indexes the source edge may never pass: the region for nearest, the
  // whole source otherwise (only a shift could reach past them).
  const std::int64_t last = a.size - 1 - a.origin;  // the source's last index, from the origin
  for (std::int32_t k = 0; k < a.count; ++k, t += step) {
    std::int64_t i = Index(t);
    switch (interp) {
      case Interp::kNearest:
        // A region shrunk below half a destination pixel maps past its end;
        // its last column (row) serves.
        i = std::clamp<std::int64_t>(i, 0, a.region - 1);
        break;
      case Interp::kLinear: {
        // The pair starts one back at the source's last index and puts the
        // whole weight on its second member.
        i = std::clamp<std::int64_t>(i, -a.origin, last);
        const bool atLast = i == last;
        if (atLast) i -= 1;
        if (q14) {
          const std::int32_t w =
              atLast
                  ? 16384
                  : static_cast<std::int32_t>(std::clamp((t - i) * 16384.0 + 1e-7, 0.0, 16384.0));
          if (pairs) {
            weight16[2 * k] = static_cast<std::int16_t>(16384 - w);
            weight16[2 * k + 1] = static_cast<std::int16_t>(w);
          } else {
            weight16[k] = static_cast<std::int16_t>(w);
          }
        } else {
          const float f = atLast ? 1.0f : static_cast<float>(t - i);
          weightF[k] = f;
        }
        break;
      }
      case Interp::kCubic: {
        i = std::clamp<std::int64_t>(i, -a.origin, last);
        const std::int64_t abs = a.origin + i;
        if (abs == a.size - 1) {
          i -= 2;
          weightF[k] = 2.0f;
        } else {
          if (abs == 0) {
            i += 1;
          } else if (abs == a.size - 2) {
            i -= 1;
          }
          const float f = static_cast<float>(t - i);
          weightF[k] = f;
        }
        break;
      }
      case Interp::kLanczos: {
        i = std::clamp<std::int64_t>(i, 0, last);
        const float f = static_cast<float>(t - i);
        weightF[k] = f;
        break;
      }
    }
    ofs[k] = static_cast<std::int32_t>(i * a.unit);
  }
}

}  // namespace

const std::array<float, kLanczosWeightTableSize> LanczosWeightTable = MakeLanczosWeightTable();

void ResizeLanczosWeights_P4(const float* fractions, std::int32_t count, float* out,
                             const float* table) {
  // Weight j of fraction f: u = (-f - 2) + j, d = min(|u|, 3), s = 100 d,
  // m = trunc(s), w = (s - m) (T[m + 1] - T[m]) + T[m], all in floats.
  auto weights = [table](__m128 u, float* dst) {
    const __m128 d = _mm_min_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), u), _mm_set1_ps(3.0f));
    const __m128 s = _mm_mul_ps(d, _mm_set1_ps(100.0f));
    const __m128i m = _mm_cvttps_epi32(s);
    alignas(16) std::int32_t mi[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(mi), m);
    const __m128 t0 = _mm_setr_ps(table[mi[0]], table[mi[1]], table[mi[2]], table[mi[3]]);
    const __m128 t1 =
        _mm_setr_ps(table[mi[0] + 1], table[mi[1] + 1], table[mi[2] + 1], table[mi[3] + 1]);
    const __m128 frac = _mm_sub_ps(s, _mm_cvtepi32_ps(m));
    _mm_store_ps(dst, _mm_add_ps(_mm_mul_ps(frac, _mm_sub_ps(t1, t0)), t0));
  };
  auto base = [](float f) { return -f - 2.0f; };
  std::int32_t n = 0;
  for (; n + 2 <= count; n += 2) {
    // Two fractions, twelve weights, three vectors.
    const float b0 = base(fractions[n]);
    const float b1 = base(fractions[n + 1]);
    float* dst = out + 6 * std::int64_t{n};
    weights(_mm_add_ps(_mm_set1_ps(b0), _mm_setr_ps(0, 1, 2, 3)), dst);
    weights(_mm_add_ps(_mm_setr_ps(b0, b0, b1, b1), _mm_setr_ps(4, 5, 0, 1)), dst + 4);
    weights(_mm_add_ps(_mm_set1_ps(b1), _mm_setr_ps(2, 3, 4, 5)), dst + 8);
  }
  if (n < count) {
    const float b = base(fractions[n]);
    alignas(16) float w[8];
    weights(_mm_add_ps(_mm_set1_ps(b), _mm_setr_ps(0, 1, 2, 3)), w);
    weights(_mm_add_ps(_mm_set1_ps(b), _mm_setr_ps(4, 5, 6, 7)), w + 4);
    std::copy_n(w, 6, out + 6 * std::int64_t{n});
  }
}

std::int32_t ResizeCore_P4(const void* src, std::int32_t srcWidth, std::int32_t srcHeight,
                           std::int32_t srcStep, std::int32_t roiX, std::int32_t roiY,
                           std::int32_t roiWidth, std::int32_t roiHeight, void* dst,
                           std::int32_t dstStep, std::int32_t dstWidth, std::int32_t dstHeight,
                           double xFactor, double yFactor, double xShift, double yShift,
                           std::int32_t pixelStride, std::int32_t channels,
                           std::int32_t elementType, std::int32_t planar,
                           std::int32_t interpolation) {
  const std::int32_t checked =
      CheckImageArguments_P4(src, srcWidth, srcHeight, srcStep, roiX, roiY, roiWidth, roiHeight,
                             dst, dstStep, dstWidth, dstHeight);
  if (checked != ResizeStatusOk) return checked;
  if (!(xFactor > 0.0) || !(yFactor > 0.0)) return ResizeStatusBadFactor;
  Interp interp;
  switch (interpolation) {
    case InterpolationNearest:
      interp = Interp::kNearest;
      break;
    case InterpolationLinear:
      interp = Interp::kLinear;
      break;
    case InterpolationCubic:
      interp = Interp::kCubic;
      break;
    case InterpolationLanczos:
      interp = Interp::kLanczos;
      break;
    default:
      return ResizeStatusBadInterpolation;
  }
  // Layouts and element types the kernels know; anything else would read
  // or write past a pixel.
  if (elementType < 0 || elementType > 2) return ResizeStatusBadSize;
  const bool layoutOk = planar != 0 || (pixelStride == 1 && channels == 1) ||
                        (pixelStride == 3 && channels == 3) ||
                        (pixelStride == 4 && (channels == 3 || channels == 4));
  if (!layoutOk) return ResizeStatusBadSize;
  const std::int32_t shift = elementType == 0 ? 0 : elementType;  // 16u: 1, 32f: 2
  const std::int32_t srcStepE = srcStep >> shift;
  const std::int32_t dstStepE = dstStep >> shift;
  if (srcStepE <= 0 || dstStepE <= 0) return ResizeStatusBadStep;

  if (srcWidth < 2 || srcHeight < 2) {
    interp = Interp::kNearest;
  } else {
    if (interp == Interp::kLanczos && (srcWidth < 6 || srcHeight < 6)) interp = Interp::kCubic;
    if (interp == Interp::kCubic && (srcWidth < 4 || srcHeight < 4)) interp = Interp::kLinear;
  }
  const std::int32_t regionW = std::min(roiWidth, srcWidth - roiX);
  const std::int32_t regionH = std::min(roiHeight, srcHeight - roiY);
  const std::int32_t W = ClipDestination(regionW, xFactor, dstWidth);
  const std::int32_t H = ClipDestination(regionH, yFactor, dstHeight);

  const bool oneChannel = planar != 0 || channels == 1;
  const std::int64_t colUnit = oneChannel ? 1 : pixelStride;
  // Offsets are 32-bit element counts; a source they cannot address is
  // refused rather than wrapped.
  constexpr std::int64_t kMaxOfs = std::numeric_limits<std::int32_t>::max();
  if ((std::int64_t{srcHeight} + 2) * srcStepE > kMaxOfs ||
      (std::int64_t{srcWidth} + 2) * colUnit > kMaxOfs) {
    return ResizeStatusBadSize;
  }

  const bool q14 = interp == Interp::kLinear && elementType != ElementType32f_P4;
  CallBlocks blocks;
  std::int32_t* rowOfs = blocks.Get<std::int32_t>(H);
  std::int32_t* colOfs = blocks.Get<std::int32_t>(W);
  std::int16_t* rowW16 = nullptr;
  std::int16_t* colW16 = nullptr;
  float* rowF = nullptr;
  float* colF = nullptr;
  if (q14) {
    rowW16 = blocks.Get<std::int16_t>(H);
    colW16 = blocks.Get<std::int16_t>(2 * std::int64_t{W});
  } else if (interp != Interp::kNearest) {
    rowF = blocks.Get<float>(H);
    colF = blocks.Get<float>(W);
  }
  float* lanczosRows = nullptr;
  float* lanczosCols = nullptr;
  if (interp == Interp::kLanczos) {
    lanczosRows = blocks.Get<float>(6 * std::int64_t{H});
    lanczosCols = blocks.Get<float>(6 * std::int64_t{W});
  }
  const std::int64_t perPixel = oneChannel ? 1 : (channels == 3 ? 3 : 4);
  const std::int64_t bufLen = perPixel * (std::int64_t{W} + 4);
  const int bufCount = interp == Interp::kLinear    ? 2
                       : interp == Interp::kCubic   ? 4
                       : interp == Interp::kLanczos ? 6
                                                    : 0;
  void* buf[6] = {};
  for (int b = 0; b < bufCount; ++b) {
    buf[b] = q14 ? static_cast<void*>(blocks.Get<std::int16_t>(bufLen))
                 : static_cast<void*>(blocks.Get<float>(bufLen));
  }
  if (!blocks.ok) return ResizeStatusNoMemory;

  const Axis rows{H, regionH, roiY, srcHeight, srcStepE, yFactor, yShift};
  const Axis cols{W, regionW, roiX, srcWidth, colUnit, xFactor, xShift};
  FillAxis(rows, interp, q14, false, rowOfs, rowW16, rowF);
  FillAxis(cols, interp, q14, true, colOfs, colW16, colF);
  if (interp == Interp::kLanczos) {
    ResizeLanczosWeights_P4(colF, W, lanczosCols, LanczosWeightTable.data());
    ResizeLanczosWeights_P4(rowF, H, lanczosRows, LanczosWeightTable.data());
  }

  const int group = interp == Interp::kLanczos  ? 0
                    : interp == Interp::kCubic  ? 6
                    : interp == Interp::kLinear ? 12
                                                : 18;
  int slot = group + elementType + (oneChannel ? 3 : 0);
  if (interp == Interp::kNearest && !oneChannel && channels == 4) slot = 24 + elementType;
  const ResizeKernelSlot_P4& kernel = ResizeKernelTable_P4[slot];
  const std::int32_t ps = planar != 0 ? 0 : pixelStride;
  const std::int32_t ch = planar != 0 ? 0 : channels;
  const std::int32_t enlarging = yFactor >= 1.0 ? 1 : 0;
  auto run = [&](const void* s, void* d) {
    if (kernel.nearest != nullptr) {
      kernel.nearest(s, d, dstStepE, W, H, rowOfs, colOfs, ps);
    } else if (kernel.linear != nullptr) {
      const void* rw = q14 ? static_cast<const void*>(rowW16) : rowF;
      const void* cw = q14 ? static_cast<const void*>(colW16) : colF;
      kernel.linear(s, d, srcStepE, dstStepE, W, H, rowOfs, colOfs, rw, cw, buf[0], buf[1], ps, ch);
    } else if (kernel.cubic != nullptr) {
      kernel.cubic(s, d, srcStepE, dstStepE, W, H, rowOfs, colOfs, rowF, colF,
                   static_cast<float*>(buf[0]), static_cast<float*>(buf[1]),
                   static_cast<float*>(buf[2]), static_cast<float*>(buf[3]), ps, ch);
    } else {
      kernel.lanczos(s, d, srcStepE, dstStepE, W, H, rowOfs, colOfs, lanczosRows, lanczosCols,
                     static_cast<float*>(buf[0]), static_cast<float*>(buf[1]),
                     static_cast<float*>(buf[2]), static_cast<float*>(buf[3]),
                     static_cast<float*>(buf[4]), static_cast<float*>(buf[5]), roiX, roiY,
                     srcWidth - roiX, srcHeight - roiY, enlarging, ps, ch);
    }
  };
  const std::int64_t elemSize = std::int64_t{1} << shift;
  const std::int64_t rowStart = std::int64_t{roiY} * srcStep;
  if (planar == 0) {
    run(static_cast<const std::uint8_t*>(src) + rowStart +
            roiX * std::int64_t{pixelStride} * elemSize,
        dst);
  } else {
    const auto* srcPlanes = static_cast<const void* const*>(src);
    auto* dstPlanes = static_cast<void* const*>(dst);
    const int planes = channels == 3 ? 3 : 4;
    for (int p = 0; p < planes; ++p) {
      run(static_cast<const std::uint8_t*>(srcPlanes[p]) + rowStart + roiX * elemSize,
          dstPlanes[p]);
    }
  }
  return ResizeStatusOk;
}

std::int32_t ResizeImage_8u_C3R_P4(const std::uint8_t* src, ImageSize srcSize, std::int32_t srcStep,
                                   ImageRect srcRoi, std::uint8_t* dst, std::int32_t dstStep,
                                   ImageSize dstSize, double xFactor, double yFactor,
                                   std::int32_t interpolation) {
  // A NaN factor fails the test and counts as above 1.0.
  if (interpolation == InterpolationSuperSample && xFactor <= 1.0 && yFactor <= 1.0) {
    return ResizeSuperSample_P4(src, srcSize.width, srcSize.height, srcStep, srcRoi.x, srcRoi.y,
                                srcRoi.width, srcRoi.height, dst, dstStep, dstSize.width,
                                dstSize.height, xFactor, yFactor, 3, 3, ElementType8u_P4, 0, 1);
  }
  return ResizeCore_P4(src, srcSize.width, srcSize.height, srcStep, srcRoi.x, srcRoi.y,
                       srcRoi.width, srcRoi.height, dst, dstStep, dstSize.width, dstSize.height,
                       xFactor, yFactor, 0.0, 0.0, 3, 3, ElementType8u_P4, 0, interpolation);
}

}  // namespace imaging::p4
