// Variant 3: nearest-neighbour kernels. Every destination sample is a copy
// of the source sample that the row and column tables select; float
// samples move as 32-bit words, so every bit pattern survives.
#include <cstdint>

#include "variant3/variant3.h"

namespace ResizeVariant3 {
namespace {

// Copies `samples` samples per pixel; destination pixels lie `advance`
// samples apart. W is a sample of the kernel's size.
template <class W>
void NearestRows(const void* src, void* dst, int dstStep, int width, int height,
                 const int32_t* rowIndex, const int32_t* columnIndex, int samples, int advance) {
  const W* s = static_cast<const W*>(src);
  W* d = static_cast<W*>(dst);
  for (int i = 0; i < height; ++i, d += dstStep) {
    const W* row = s + rowIndex[i];
    W* out = d;
    for (int j = 0; j < width; ++j, out += advance) {
      const W* pixel = row + columnIndex[j];
      for (int c = 0; c < samples; ++c) out[c] = pixel[c];
    }
  }
}

}  // namespace

#define V3_NEAREST(name, W, samples, advance)                                               \
  void name(const void* src, void* dst, int dstStep, int width, int height,                \
            const int32_t* rowIndex, const int32_t* columnIndex, int pixelStride) {        \
    (void)pixelStride;                                                                      \
    NearestRows<W>(src, dst, dstStep, width, height, rowIndex, columnIndex, samples, advance); \
  }
V3_NEAREST(ResizeNearestRows, uint8_t, 3, pixelStride)
V3_NEAREST(ResizeNearestRows_16u, uint16_t, 3, pixelStride)
V3_NEAREST(ResizeNearestRows_32f, uint32_t, 3, pixelStride)
V3_NEAREST(ResizeNearestRowsC1, uint8_t, 1, 1)
V3_NEAREST(ResizeNearestRowsC1_16u, uint16_t, 1, 1)
V3_NEAREST(ResizeNearestRowsC1_32f, uint32_t, 1, 1)
V3_NEAREST(ResizeNearestRowsC4, uint8_t, 4, 4)
V3_NEAREST(ResizeNearestRowsC4_16u, uint16_t, 4, 4)
V3_NEAREST(ResizeNearestRowsC4_32f, uint32_t, 4, 4)
#undef V3_NEAREST

}  // namespace ResizeVariant3
