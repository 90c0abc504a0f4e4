// Nearest-neighbour kernels: every destination sample is a copy of the
// source sample that the row and column tables select (32f samples move as
// 32-bit words).
#include <cstdint>

#include "variant2/kernels.h"

namespace ResizeVariant2 {
namespace {

// Copies `samples` samples per destination pixel, destination pixels
// `advance` samples apart.
template <class T>
void NearestRows(const void* src, void* dst, std::int32_t dstStep, std::int32_t width,
                 std::int32_t height, const std::int32_t* rowIdx, const std::int32_t* colIdx,
                 int samples, std::int32_t advance) {
  const T* s = static_cast<const T*>(src);
  T* d = static_cast<T*>(dst);
  for (std::int32_t i = 0; i < height; ++i, d += dstStep) {
    const T* row = s + rowIdx[i];
    T* out = d;
    for (std::int32_t j = 0; j < width; ++j, out += advance) {
      const T* px = row + colIdx[j];
      for (int c = 0; c < samples; ++c) out[c] = px[c];
    }
  }
}

}  // namespace

#define NVR_V2_NEAREST_DEF(name, T, samples, advance)                                    \
  void name(const void* src, void* dst, std::int32_t dstStep, std::int32_t width,        \
            std::int32_t height, const std::int32_t* rowIdx, const std::int32_t* colIdx, \
            [[maybe_unused]] std::int32_t pixelStride) {                                 \
    NearestRows<T>(src, dst, dstStep, width, height, rowIdx, colIdx, samples, advance);  \
  }
NVR_V2_NEAREST_DEF(ResizeNearestRows, std::uint8_t, 3, pixelStride)
NVR_V2_NEAREST_DEF(ResizeNearestRows_16u, std::uint16_t, 3, pixelStride)
NVR_V2_NEAREST_DEF(ResizeNearestRows_32f, std::uint32_t, 3, pixelStride)
NVR_V2_NEAREST_DEF(ResizeNearestRowsC1, std::uint8_t, 1, 1)
NVR_V2_NEAREST_DEF(ResizeNearestRowsC1_16u, std::uint16_t, 1, 1)
NVR_V2_NEAREST_DEF(ResizeNearestRowsC1_32f, std::uint32_t, 1, 1)
NVR_V2_NEAREST_DEF(ResizeNearestRowsC4, std::uint8_t, 4, 4)
NVR_V2_NEAREST_DEF(ResizeNearestRowsC4_16u, std::uint16_t, 4, 4)
NVR_V2_NEAREST_DEF(ResizeNearestRowsC4_32f, std::uint32_t, 4, 4)
#undef NVR_V2_NEAREST_DEF

}  // namespace ResizeVariant2
