// The kernel drivers, one template per interpolation, instantiated for each
// element type (uint8_t, uint16_t, float) and channel kind.
#pragma once

#include <cstdint>
#include <type_traits>

#include "imaging/kernels.h"

namespace imaging::detail {

// Channel kinds: one channel (also each plane of planar data), several
// channels (3 at any pixel stride, or 4), and the four-channel nearest copy.
enum ChannelKind : int { kOneChannel = 1, kMultiChannel = 3, kFourChannel = 4 };

template <class T, int Kind>
void ResizeNearestRows(const void* src, void* dst, std::int32_t dstStep, std::int32_t n,
                       std::int32_t m, const std::int32_t* rowOffsets,
                       const std::int32_t* colOffsets, std::int32_t pixelStride);

template <class T, int Kind>
void ResizeLinearRows(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,
                      std::int32_t n, std::int32_t m, const std::int32_t* rowOffsets,
                      const std::int32_t* colOffsets, const void* rowWeights,
                      const void* colWeights, void* rowBuffer1, void* rowBuffer2,
                      std::int32_t pixelStride, std::int32_t channels);

template <class T, int Kind>
void ResizeCubicRows(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,
                     std::int32_t n, std::int32_t m, const std::int32_t* rowOffsets,
                     const std::int32_t* colOffsets, const float* rowWeights,
                     const float* colWeights, float* rowBuffer1, float* rowBuffer2,
                     float* rowBuffer3, float* rowBuffer4, std::int32_t pixelStride,
                     std::int32_t channels);

template <class T, int Kind>
void ResizeLanczosRows(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,
                       std::int32_t n, std::int32_t m, const std::int32_t* rowOffsets,
                       const std::int32_t* colOffsets, const float* rowCoefficients,
                       const float* colCoefficients, float* const* rowBuffers, std::int32_t roiX,
                       std::int32_t roiY, std::int32_t availWidth, std::int32_t availHeight,
                       std::int32_t rowStepFlag, std::int32_t pixelStride, std::int32_t channels);

// Conversion of a double to an integer sample: add 1e-7, truncate toward
// zero, clamp to [0, maxValue].
inline std::int32_t TruncClamp(double value, std::int32_t maxValue) {
  const double x = value + 1e-7;
  if (!(x > 0.0)) return 0;
  if (x >= static_cast<double>(maxValue)) return maxValue;
  return static_cast<std::int32_t>(x);
}

// Stores a filtered value: floats as they are (rounded to single
// precision), integers truncated after adding 1e-7 and clamped to their range.
template <class T>
inline T StoreSample(double value) {
  if constexpr (std::is_same_v<T, float>) {
    return static_cast<float>(value);
  } else if constexpr (std::is_same_v<T, std::uint8_t>) {
    return static_cast<std::uint8_t>(TruncClamp(value, 255));
  } else {
    return static_cast<std::uint16_t>(TruncClamp(value, 65535));
  }
}

// The SSE2 forms of the 8-bit three-channel (pixel stride 3) paths; they give
// the same bytes as the plain code.
bool UseVectorPaths();
void NearestRows8uC3Vector(const std::uint8_t* src, std::uint8_t* dst, std::int32_t dstStep,
                           std::int32_t n, std::int32_t m, const std::int32_t* rowOffsets,
                           const std::int32_t* colOffsets);
// Horizontal linear pass over n pixels into out (3 values per pixel; the
// buffer has room for 4 more pixels).
void LinearRowH3Vector8u(const std::uint8_t* row, std::int32_t n, const std::int32_t* colOffsets,
                         const std::uint16_t* colWeights, bool identityColumns, std::uint16_t* out);
void LinearBlendVVector8u(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                          const std::uint16_t* top, const std::uint16_t* bottom);
// The vertical pass straight from 8-bit rows (a 1:1 horizontal axis): the
// bytes of the pass over rows a << 6.
void LinearBlendVBytes8uPlain(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                              const std::uint8_t* top, const std::uint8_t* bottom);
void LinearBlendVBytesVector8u(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                               const std::uint8_t* top, const std::uint8_t* bottom);

}  // namespace imaging::detail
