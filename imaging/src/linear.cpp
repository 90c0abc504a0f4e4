// Linear drivers: a horizontal pass filters each needed source row once into
// a row buffer, a vertical pass blends two filtered rows per destination row.
#include <type_traits>

#include "drivers.h"
#include "row_window.h"

namespace imaging::detail {
namespace {

// 8- and 16-bit data use Q14 weights and 16-bit row buffers (8-bit rows
// carry 6 fraction bits); float data use float weights and buffers.
template <class T>
struct LinearTypes {
  using Weight = std::uint16_t;
  using Buf = std::uint16_t;
};
template <>
struct LinearTypes<float> {
  using Weight = float;
  using Buf = float;
};

template <class T>
inline typename LinearTypes<T>::Buf HBlend(std::int32_t a, std::int32_t b, std::int32_t w0,
                                           std::int32_t w1) {
  if constexpr (std::is_same_v<T, std::uint8_t>) {
    return static_cast<std::uint16_t>((a * w0 + b * w1 + 128) >> 8);
  } else {
    return static_cast<std::uint16_t>((a * w0 + b * w1 + 8192) >> 14);
  }
}

inline float HBlendF(float a, float b, float t) {
  const double da = a;
  const float v = static_cast<float>(da + (static_cast<double>(b) - da) * static_cast<double>(t));
  return v;
}

// out[K c + k] from row[o + k] and row[o + step + k], k < K.
template <class T, int K>
void LinearRowH(const T* row, std::int32_t n, std::int32_t step, const std::int32_t* colOffsets,
                const typename LinearTypes<T>::Weight* colWeights,
                typename LinearTypes<T>::Buf* out) {
  for (std::int32_t c = 0; c < n; ++c, out += K) {
    const T* s = row + colOffsets[c];
    if constexpr (std::is_same_v<T, float>) {
      const float t = colWeights[c];
      for (int k = 0; k < K; ++k) out[k] = HBlendF(s[k], s[step + k], t);
    } else {
      const std::int32_t w0 = colWeights[2 * c];
      const std::int32_t w1 = colWeights[2 * c + 1];
      for (int k = 0; k < K; ++k) out[k] = HBlend<T>(s[k], s[step + k], w0, w1);
    }
  }
}

// The horizontal passes: one channel (pixels one element apart), three
// channels of pixels P elements apart, four channels of pixels 4 apart.
template <class T>
void ResizeLinearRowH1(const T* row, std::int32_t n, const std::int32_t* colOffsets,
                       const typename LinearTypes<T>::Weight* colWeights,
                       typename LinearTypes<T>::Buf* out) {
  LinearRowH<T, 1>(row, n, 1, colOffsets, colWeights, out);
}
template <class T>
void ResizeLinearRowH3(const T* row, std::int32_t n, std::int32_t pixelStride,
                       const std::int32_t* colOffsets,
                       const typename LinearTypes<T>::Weight* colWeights,
                       typename LinearTypes<T>::Buf* out) {
  LinearRowH<T, 3>(row, n, pixelStride, colOffsets, colWeights, out);
}
template <class T>
void ResizeLinearRowH4(const T* row, std::int32_t n, const std::int32_t* colOffsets,
                       const typename LinearTypes<T>::Weight* colWeights,
                       typename LinearTypes<T>::Buf* out) {
  LinearRowH<T, 4>(row, n, 4, colOffsets, colWeights, out);
}

template <class T>
inline T VBlend(typename LinearTypes<T>::Buf top, typename LinearTypes<T>::Buf bottom,
                typename LinearTypes<T>::Weight w) {
  if constexpr (std::is_same_v<T, float>) {
    const double t = w;
    const float v =
        static_cast<float>(static_cast<double>(top) * (1.0 - t) + static_cast<double>(bottom) * t);
    return v;
  } else if constexpr (std::is_same_v<T, std::uint8_t>) {
    const std::int32_t wi = w;
    return static_cast<std::uint8_t>((top * (16384 - wi) + bottom * wi + 524288) >> 20);
  } else {
    const std::int32_t wi = w;
    return static_cast<std::uint16_t>((top * (16384 - wi) + bottom * wi + 8192) >> 14);
  }
}

template <class T>
void ResizeLinearBlendV(T* dst, std::int32_t count, typename LinearTypes<T>::Weight w,
                        const typename LinearTypes<T>::Buf* top,
                        const typename LinearTypes<T>::Buf* bottom) {
  for (std::int32_t e = 0; e < count; ++e) dst[e] = VBlend<T>(top[e], bottom[e], w);
}

template <class T>
void ResizeLinearBlendV3of4(T* dst, std::int32_t count, typename LinearTypes<T>::Weight w,
                            const typename LinearTypes<T>::Buf* top,
                            const typename LinearTypes<T>::Buf* bottom) {
  for (std::int32_t p = 0; p < count; ++p) {
    for (int k = 0; k < 3; ++k) dst[4 * p + k] = VBlend<T>(top[3 * p + k], bottom[3 * p + k], w);
  }
}

// Whether every column c reads source pixel c with its full weight, as with
// an x factor of 1.0; then the horizontal pass is a plain widening.
bool IdentityColumns(std::int32_t n, const std::int32_t* colOffsets,
                     const std::uint16_t* colWeights) {
  for (std::int32_t c = 0; c < n; ++c) {
    const std::int32_t o = colOffsets[c];
    const std::int32_t w0 = colWeights[2 * c];
    const std::int32_t w1 = colWeights[2 * c + 1];
    const bool left = o == 3 * c && w0 == 16384 && w1 == 0;
    const bool right = o + 3 == 3 * c && w0 == 0 && w1 == 16384;
    if (!left && !right) return false;
  }
  return true;
}

}  // namespace

void ResizeLinearBlendV8uPlain(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                               const std::uint16_t* top, const std::uint16_t* bottom) {
  ResizeLinearBlendV<std::uint8_t>(dst, count, static_cast<std::uint16_t>(w), top, bottom);
}

// With rows a << 6 the blend (64a (16384 - w) + 64b w + 2^19) >> 20 is
// (a (16384 - w) + b w + 2^13) >> 14: the same bytes from the 8-bit rows.
void LinearBlendVBytes8uPlain(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                              const std::uint8_t* top, const std::uint8_t* bottom) {
  for (std::int32_t e = 0; e < count; ++e)
    dst[e] = static_cast<std::uint8_t>((top[e] * (16384 - w) + bottom[e] * w + 8192) >> 14);
}

template <class T, int Kind>
void ResizeLinearRows(const void* srcV, void* dstV, std::int32_t srcStep, std::int32_t dstStep,
                      std::int32_t n, std::int32_t m, const std::int32_t* rowOffsets,
                      const std::int32_t* colOffsets, const void* rowWeightsV,
                      const void* colWeightsV, void* rowBuffer1, void* rowBuffer2,
                      std::int32_t pixelStride, std::int32_t channels) {
  using Weight = typename LinearTypes<T>::Weight;
  using Buf = typename LinearTypes<T>::Buf;
  const T* src = static_cast<const T*>(srcV);
  T* dst = static_cast<T*>(dstV);
  const Weight* rowWeights = static_cast<const Weight*>(rowWeightsV);
  const Weight* colWeights = static_cast<const Weight*>(colWeightsV);
  Buf* const buffers[2] = {static_cast<Buf*>(rowBuffer1), static_cast<Buf*>(rowBuffer2)};

  bool vector = false;
  bool identity = false;
  if constexpr (std::is_same_v<T, std::uint8_t> && Kind == kMultiChannel) {
    vector = channels == 3 && pixelStride == 3 && UseVectorPaths();
    identity = channels == 3 && pixelStride == 3 && IdentityColumns(n, colOffsets, colWeights);
    if (identity) {
      // A 1:1 horizontal axis (the line doubling) changes no value: the
      // pass would only widen each byte a to a << 6. The rows are blended
      // straight from the source instead, to the same bytes.
      for (std::int32_t r = 0; r < m; ++r, dst += dstStep) {
        const T* top = src + rowOffsets[r];
        if (vector) {
          LinearBlendVBytesVector8u(dst, n * 3, rowWeights[r], top, top + srcStep);
        } else {
          LinearBlendVBytes8uPlain(dst, n * 3, rowWeights[r], top, top + srcStep);
        }
      }
      return;
    }
  }

  auto filter = [&](std::int64_t offset, Buf* out) {
    const T* row = src + offset;
    if constexpr (Kind == kOneChannel) {
      ResizeLinearRowH1<T>(row, n, colOffsets, colWeights, out);
    } else {
      if constexpr (std::is_same_v<T, std::uint8_t>) {
        if (vector) {
          LinearRowH3Vector8u(row, n, colOffsets, colWeights, identity, out);
          return;
        }
      }
      if (channels == 3) {
        ResizeLinearRowH3<T>(row, n, pixelStride, colOffsets, colWeights, out);
      } else {
        ResizeLinearRowH4<T>(row, n, colOffsets, colWeights, out);
      }
    }
  };

  detail::RowWindow<Buf, 2> window(buffers);
  for (std::int32_t r = 0; r < m; ++r, dst += dstStep) {
    const std::int64_t v = rowOffsets[r];
    const std::int64_t need[2] = {v, v + srcStep};
    Buf* rows[2];
    window.Acquire(need, rows, filter);
    if constexpr (Kind == kOneChannel) {
      ResizeLinearBlendV<T>(dst, n, rowWeights[r], rows[0], rows[1]);
    } else if (pixelStride == channels) {
      if constexpr (std::is_same_v<T, std::uint8_t>) {
        if (vector) {
          LinearBlendVVector8u(dst, n * channels, rowWeights[r], rows[0], rows[1]);
          continue;
        }
      }
      ResizeLinearBlendV<T>(dst, n * channels, rowWeights[r], rows[0], rows[1]);
    } else {
      ResizeLinearBlendV3of4<T>(dst, n, rowWeights[r], rows[0], rows[1]);
    }
  }
}

#define NVR_LINEAR(T, K)                                                                     \
  template void ResizeLinearRows<T, K>(const void*, void*, std::int32_t, std::int32_t,       \
                                       std::int32_t, std::int32_t, const std::int32_t*,      \
                                       const std::int32_t*, const void*, const void*, void*, \
                                       void*, std::int32_t, std::int32_t);
NVR_LINEAR(std::uint8_t, kOneChannel)
NVR_LINEAR(std::uint8_t, kMultiChannel)
NVR_LINEAR(std::uint16_t, kOneChannel)
NVR_LINEAR(std::uint16_t, kMultiChannel)
NVR_LINEAR(float, kOneChannel)
NVR_LINEAR(float, kMultiChannel)
#undef NVR_LINEAR

}  // namespace imaging::detail

namespace imaging {

void ResizeLinearBlendV8uBytes(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                               const std::uint8_t* top, const std::uint8_t* bottom) {
  if (detail::UseVectorPaths()) {
    detail::LinearBlendVBytesVector8u(dst, count, w, top, bottom);
  } else {
    detail::LinearBlendVBytes8uPlain(dst, count, w, top, bottom);
  }
}

void ResizeLinearBlendV8u(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                          const std::uint16_t* top, const std::uint16_t* bottom) {
  if (detail::UseVectorPaths()) {
    detail::LinearBlendVVector8u(dst, count, w, top, bottom);
  } else {
    detail::ResizeLinearBlendV8uPlain(dst, count, w, top, bottom);
  }
}

}  // namespace imaging
