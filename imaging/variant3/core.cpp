// Variant 3: the entry, the general resize and the Lanczos tap weights.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "variant3/variant3.h"

namespace ResizeVariant3 {

int32_t TruncToInt32(double v) { return _mm_cvttsd_si32(_mm_set_sd(v)); }

int32_t ResizeImage_8u_C3R(const uint8_t* src, imaging::ImageSize srcSize, int32_t srcStep,
                           imaging::ImageRect srcRoi, uint8_t* dst, int32_t dstStep,
                           imaging::ImageSize dstSize, double xFactor, double yFactor,
                           int32_t interpolation) {
  if (interpolation == kSuperSample && xFactor <= 1.0 && yFactor <= 1.0) {
    return ResizeSuperSample(src, srcSize.width, srcSize.height, srcStep, srcRoi.x, srcRoi.y,
                             srcRoi.width, srcRoi.height, dst, dstStep, dstSize.width,
                             dstSize.height, xFactor, yFactor, 3, 3, kType8u, 0, 1);
  }
  return ResizeCore(src, srcSize.width, srcSize.height, srcStep, srcRoi.x, srcRoi.y, srcRoi.width,
                    srcRoi.height, dst, dstStep, dstSize.width, dstSize.height, xFactor, yFactor,
                    0.0, 0.0, 3, 3, kType8u, 0, interpolation, 1);
}

namespace {

constexpr double kEps = 1e-7;

// The work tables and buffers of one call, released together.
class CallBlocks {
 public:
  ~CallBlocks() {
    for (int i = count_ - 1; i >= 0; --i) AlignedFree32(blocks_[i]);
  }
  // Keeps p (null on failure) and tells whether it was obtained.
  template <class T>
  bool Take(T* p) {
    if (p == nullptr) return false;
    blocks_[count_++] = p;
    return true;
  }

 private:
  void* blocks_[16] = {};
  int count_ = 0;
};

// One axis of the sampling grid: positions and the destination length.
struct Axis {
  double first = 0.0;
  double step = 0.0;
  int length = 0;
};

Axis MakeAxis(int regionLength, double factor, int dstLength, int interpolation,
              int clipToFactors, double shift) {
  Axis a;
  int n;
  if (clipToFactors) {
    n = TruncToInt32(regionLength * factor + kEps);
    if (interpolation == kNearest) {
      a.step = 1.0 / factor;
      a.first = 0.5 * (1.0 / factor);
    } else {
      const double span = regionLength * factor;
      a.step = span > 1.0 ? (regionLength - 1) / (span - 1.0) : 0.0;
    }
  } else {
    if (interpolation == kNearest) {
      n = TruncToInt32(regionLength / factor + kEps);
      a.first = 0.5 * factor;
    } else {
      n = TruncToInt32((regionLength - 1) / factor + kEps);
      if (n != INT32_MIN) n += 1;
    }
    a.step = factor;
  }
  a.length = n < dstLength ? std::max(n, 1) : dstLength;
  a.first += shift;
  return a;
}

// Elements of one FilteredRowBuffer.
int64_t FilteredRowLength(int dstWidth, int channels, int planar) {
  const int64_t w = dstWidth;
  if (planar || channels == 1) return w + 4;
  if (channels == 3) return 3 * w + 12;
  return 4 * w + 16;
}

int ClampCount(int64_t n) { return n > INT32_MAX ? 0 : static_cast<int>(n); }

// Fills the index table and the coefficient table of one axis.
// origin is the region's first line in the image; multiplier scales the
// index (pixel stride or 1).
void FillAxis(const Axis& axis, int interpolation, int dataType, int origin, int regionLength,
              int imageLength, int multiplier, bool columns, int32_t* index, void* coef) {
  double p = axis.first;
  for (int k = 0; k < axis.length; ++k, p += axis.step) {
    int i = TruncToInt32(p + kEps);
    // A region that yields less than one destination pixel maps its one
    // nearest pixel beyond its end: the region's last line serves. Shifted
    // positions of the other modes are kept inside the image.
    const int low = interpolation == kNearest ? 0 : -origin;
    const int high = interpolation == kNearest ? regionLength - 1 : imageLength - 1 - origin;
    i = i < low ? low : i > high ? high : i;
    const int line = origin + i;
    switch (interpolation) {
      case kLinear:
        if (dataType == kType32f) {
          float w;
          if (line == imageLength - 1) {
            i -= 1;
            w = 1.0f;
          } else {
            w = static_cast<float>(p - i);
          }
          static_cast<float*>(coef)[k] = w;
        } else {
          int w;
          if (line == imageLength - 1) {
            i -= 1;
            w = 16384;
          } else {
            w = TruncToInt32((p - i) * 16384 + kEps);
          }
          if (columns) {
            static_cast<int16_t*>(coef)[2 * k] = static_cast<int16_t>(16384 - w);
            static_cast<int16_t*>(coef)[2 * k + 1] = static_cast<int16_t>(w);
          } else {
            static_cast<uint16_t*>(coef)[k] = static_cast<uint16_t>(w);
          }
        }
        break;
      case kCubic: {
        float t;
        if (line == imageLength - 1) {
          t = 2.0f;
          i -= 2;
        } else {
          if (line == 0) {
            i += 1;
          } else if (line == imageLength - 2) {
            i -= 1;
          }
          t = static_cast<float>(p - i);
        }
        static_cast<float*>(coef)[k] = t;
        break;
      }
      case kLanczos:
        static_cast<float*>(coef)[k] = static_cast<float>(p - i);
        break;
      default:
        break;
    }
    index[k] = i * multiplier;
  }
}

}  // namespace

int32_t ResizeCore(const void* src, int srcWidth, int srcHeight, int srcStep, int roiX, int roiY,
                   int roiWidth, int roiHeight, void* dst, int dstStep, int dstWidth,
                   int dstHeight, double xFactor, double yFactor, double xShift, double yShift,
                   int pixelStride, int channels, int dataType, int planar, int interpolation,
                   int clipToFactors) {
  if (src == nullptr || dst == nullptr) return kStatusNullPointer;
  if (srcWidth <= 0 || srcHeight <= 0) return kStatusBadSize;
  if (srcStep <= 0 || dstStep <= 0) return kStatusBadStep;
  if (roiX < 0 || roiY < 0 || roiWidth <= 0 || roiHeight <= 0) return kStatusBadSize;
  if (roiX >= srcWidth || roiY >= srcHeight) return kStatusRoiOutside;
  if (dstWidth <= 0 || dstHeight <= 0) return kStatusBadSize;
  if (!(xFactor > 0.0) || !(yFactor > 0.0)) return kStatusBadFactor;
  if (interpolation != kNearest && interpolation != kLinear && interpolation != kCubic &&
      interpolation != kLanczos) {
    return kStatusBadInterpolation;
  }
  // The kernels serve one channel, three channels with a pixel stride of 3
  // or 4, and four channels with a stride of 4; other packed layouts would
  // make them read past the pixels, so they are refused.
  if (!planar && !(channels == 1 || (channels == 3 && (pixelStride == 3 || pixelStride == 4)) ||
                   (channels == 4 && pixelStride == 4))) {
    return kStatusBadSize;
  }
  if (dataType != kType16u && dataType != kType32f) dataType = kType8u;

  if (srcWidth < 2 || srcHeight < 2) {
    interpolation = kNearest;
  } else {
    if (interpolation == kLanczos && (srcWidth < 6 || srcHeight < 6)) interpolation = kCubic;
    if (interpolation == kCubic && (srcWidth < 4 || srcHeight < 4)) interpolation = kLinear;
  }

  const int W = static_cast<int64_t>(roiX) + roiWidth > srcWidth ? srcWidth - roiX : roiWidth;
  const int H = static_cast<int64_t>(roiY) + roiHeight > srcHeight ? srcHeight - roiY : roiHeight;

  const Axis xAxis = MakeAxis(W, xFactor, dstWidth, interpolation, clipToFactors, xShift);
  const Axis yAxis = MakeAxis(H, yFactor, dstHeight, interpolation, clipToFactors, yShift);
  const int dstW = xAxis.length, dstH = yAxis.length;

  const int sampleSize = dataType == kType16u ? 2 : dataType == kType32f ? 4 : 1;
  const std::ptrdiff_t regionOffset =
      static_cast<std::ptrdiff_t>(roiY) * srcStep +
      static_cast<std::ptrdiff_t>(roiX) * (planar ? 1 : pixelStride) * sampleSize;
  const int srcStepE = srcStep >> (sampleSize == 2 ? 1 : sampleSize == 4 ? 2 : 0);
  const int dstStepE = dstStep >> (sampleSize == 2 ? 1 : sampleSize == 4 ? 2 : 0);
  const int multiplier = (planar || channels == 1) ? 1 : pixelStride;

  CallBlocks blocks;
  int32_t* rowIndex = AlignedAlloc32<int32_t>(dstH);
  if (!blocks.Take(rowIndex)) return kStatusNoMemory;
  int32_t* columnIndex = AlignedAlloc32<int32_t>(dstW);
  if (!blocks.Take(columnIndex)) return kStatusNoMemory;

  void* rowCoef = nullptr;
  void* columnCoef = nullptr;
  const bool q14 = interpolation == kLinear && dataType != kType32f;
  if (interpolation != kNearest) {
    if (q14) {
      uint16_t* r = AlignedAlloc32<uint16_t>(dstH);
      if (!blocks.Take(r)) return kStatusNoMemory;
      int16_t* c = AlignedAlloc32<int16_t>(ClampCount(2 * static_cast<int64_t>(dstW)));
      if (!blocks.Take(c)) return kStatusNoMemory;
      rowCoef = r;
      columnCoef = c;
    } else {
      float* r = AlignedAlloc32<float>(dstH);
      if (!blocks.Take(r)) return kStatusNoMemory;
      float* c = AlignedAlloc32<float>(dstW);
      if (!blocks.Take(c)) return kStatusNoMemory;
      rowCoef = r;
      columnCoef = c;
    }
  }
  FillAxis(yAxis, interpolation, dataType, roiY, H, srcHeight, srcStepE, false, rowIndex, rowCoef);
  FillAxis(xAxis, interpolation, dataType, roiX, W, srcWidth, multiplier, true, columnIndex,
           columnCoef);

  const int bufferCount = interpolation == kLinear  ? 2
                          : interpolation == kCubic ? 4
                          : interpolation == kLanczos ? 6
                                                      : 0;
  const int bufferLength = ClampCount(FilteredRowLength(dstW, channels, planar));
  void* buffers[6] = {};
  for (int b = 0; b < bufferCount; ++b) {
    if (q14) {
      int16_t* p = AlignedAlloc32<int16_t>(bufferLength);
      if (!blocks.Take(p)) return kStatusNoMemory;
      buffers[b] = p;
    } else {
      float* p = AlignedAlloc32<float>(bufferLength);
      if (!blocks.Take(p)) return kStatusNoMemory;
      buffers[b] = p;
    }
  }
  if (interpolation == kLanczos) {
    float* columnWeights = AlignedAlloc32<float>(ClampCount(6 * static_cast<int64_t>(dstW)));
    if (!blocks.Take(columnWeights)) return kStatusNoMemory;
    LanczosTapWeights(static_cast<const float*>(columnCoef), dstW, columnWeights,
                      LanczosWindowTable);
    float* rowWeights = AlignedAlloc32<float>(ClampCount(6 * static_cast<int64_t>(dstH)));
    if (!blocks.Take(rowWeights)) return kStatusNoMemory;
    LanczosTapWeights(static_cast<const float*>(rowCoef), dstH, rowWeights, LanczosWindowTable);
    columnCoef = columnWeights;
    rowCoef = rowWeights;
  }

  int slot = interpolation == kLanczos ? 0 : interpolation == kCubic ? 6
                                         : interpolation == kLinear  ? 12
                                                                     : 18;
  if (planar || channels == 1) {
    slot += 3;
  } else if (interpolation == kNearest && channels == 4) {
    slot = 24;
  }
  slot += dataType;
  const ResizeKernel& kernel = ResizeKernelTable[slot];

  const int kernelStride = planar ? 0 : pixelStride;
  const int kernelChannels = planar ? 0 : channels;
  const int rowStepAtMostOne = clipToFactors ? (yFactor >= 1.0) : (yFactor < 1.0);
  auto run = [&](const void* from, void* to) {
    float* f[6];
    for (int b = 0; b < 6; ++b) f[b] = static_cast<float*>(buffers[b]);
    switch (interpolation) {
      case kNearest:
        kernel.nearest(from, to, dstStepE, dstW, dstH, rowIndex, columnIndex, kernelStride);
        break;
      case kLinear:
        kernel.linear(from, to, srcStepE, dstStepE, dstW, dstH, rowIndex, columnIndex, rowCoef,
                      columnCoef, buffers[0], buffers[1], kernelStride, kernelChannels);
        break;
      case kCubic:
        kernel.cubic(from, to, srcStepE, dstStepE, dstW, dstH, rowIndex, columnIndex,
                     static_cast<const float*>(rowCoef), static_cast<const float*>(columnCoef),
                     f[0], f[1], f[2], f[3], kernelStride, kernelChannels);
        break;
      default:
        kernel.lanczos(from, to, srcStepE, dstStepE, dstW, dstH, rowIndex, columnIndex,
                       static_cast<const float*>(rowCoef), static_cast<const float*>(columnCoef),
                       f[0], f[1], f[2], f[3], f[4], f[5], roiX, roiY, srcWidth - roiX,
                       srcHeight - roiY, rowStepAtMostOne, kernelStride, kernelChannels);
        break;
    }
  };

  if (!planar) {
    run(static_cast<const uint8_t*>(src) + regionOffset, dst);
  } else {
    const void* const* srcPlanes = static_cast<const void* const*>(src);
    void* const* dstPlanes = static_cast<void* const*>(dst);
    const int planes = channels == 3 ? 3 : 4;
    for (int p = 0; p < planes; ++p) {
      run(static_cast<const uint8_t*>(srcPlanes[p]) + regionOffset, dstPlanes[p]);
    }
  }
  return kStatusOk;
}

void LanczosTapWeights(const float* fractions, int n, float* out, const float* window) {
  const __m128 three = _mm_set1_ps(3.0f);
  const __m128 hundred = _mm_set1_ps(100.0f);
  const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 two = _mm_set1_ps(2.0f);
  // Four weights from four tap distances x = u + k.
  auto weights = [&](__m128 u, __m128 k) {
    const __m128 x = _mm_add_ps(u, k);
    const __m128 a = _mm_min_ps(_mm_and_ps(x, absMask), three);
    const __m128 q = _mm_mul_ps(a, hundred);
    const __m128i j = _mm_cvttps_epi32(q);
    const __m128 f = _mm_sub_ps(q, _mm_cvtepi32_ps(j));
    alignas(16) int32_t idx[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(idx), j);
    const __m128 lo = _mm_setr_ps(window[idx[0]], window[idx[1]], window[idx[2]], window[idx[3]]);
    const __m128 hi =
        _mm_setr_ps(window[idx[0] + 1], window[idx[1] + 1], window[idx[2] + 1], window[idx[3] + 1]);
    return _mm_add_ps(_mm_mul_ps(_mm_sub_ps(hi, lo), f), lo);
  };
  // u = -t - 2 for each fraction.
  auto start = [&](float t) { return _mm_sub_ps(_mm_set1_ps(-t), two); };
  int i = 0;
  for (; i + 1 < n; i += 2) {
    const __m128 u0 = start(fractions[i]);
    const __m128 u1 = start(fractions[i + 1]);
    const __m128 mixed = _mm_shuffle_ps(u0, u1, _MM_SHUFFLE(0, 0, 0, 0));
    _mm_store_ps(out, weights(u0, _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f)));
    _mm_store_ps(out + 4, weights(mixed, _mm_setr_ps(4.0f, 5.0f, 0.0f, 1.0f)));
    _mm_store_ps(out + 8, weights(u1, _mm_setr_ps(2.0f, 3.0f, 4.0f, 5.0f)));
    out += 12;
  }
  if (i < n) {
    const __m128 u0 = start(fractions[i]);
    _mm_store_ps(out, weights(u0, _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f)));
    alignas(16) float pair[4];
    _mm_store_ps(pair, weights(u0, _mm_setr_ps(4.0f, 5.0f, 4.0f, 5.0f)));
    out[4] = pair[0];
    out[5] = pair[1];
  }
}

namespace {
constexpr ResizeKernel Nk(NearestKernel k) { return ResizeKernel{k, nullptr, nullptr, nullptr}; }
constexpr ResizeKernel Lk(LinearKernel k) { return ResizeKernel{nullptr, k, nullptr, nullptr}; }
constexpr ResizeKernel Ck(CubicKernel k) { return ResizeKernel{nullptr, nullptr, k, nullptr}; }
constexpr ResizeKernel Zk(LanczosKernel k) { return ResizeKernel{nullptr, nullptr, nullptr, k}; }
}  // namespace

#define V3_BLOCK(wrap, base) wrap(base), wrap(base##_16u), wrap(base##_32f)

const ResizeKernel ResizeKernelTable[kKernelCount] = {
    V3_BLOCK(Zk, ResizeLanczosRows), V3_BLOCK(Zk, ResizeLanczosRowsC1),
    V3_BLOCK(Ck, ResizeCubicRows),   V3_BLOCK(Ck, ResizeCubicRowsC1),
    V3_BLOCK(Lk, ResizeLinearRows),  V3_BLOCK(Lk, ResizeLinearRowsC1),
    V3_BLOCK(Nk, ResizeNearestRows), V3_BLOCK(Nk, ResizeNearestRowsC1),
    V3_BLOCK(Nk, ResizeNearestRowsC4),
};

#define V3_BY_MODE                                                                         \
  {                                                                                        \
    V3_BLOCK(Nk, ResizeNearestRows), V3_BLOCK(Nk, ResizeNearestRowsC1),                    \
        V3_BLOCK(Nk, ResizeNearestRowsC4), V3_BLOCK(Lk, ResizeLinearRows),                 \
        V3_BLOCK(Lk, ResizeLinearRowsC1), V3_BLOCK(Ck, ResizeCubicRows),                   \
        V3_BLOCK(Ck, ResizeCubicRowsC1), V3_BLOCK(Zk, ResizeLanczosRows),                  \
        V3_BLOCK(Zk, ResizeLanczosRowsC1),                                                 \
  }
const ResizeKernel ResizeKernelTableByMode[kKernelCount] = V3_BY_MODE;
const ResizeKernel ResizeKernelTableByModeAlt[kKernelCount] = V3_BY_MODE;
#undef V3_BY_MODE
#undef V3_BLOCK

}  // namespace ResizeVariant3
