// Nearest-neighbour drivers: every destination pixel is a copy of the source
// pixel that the core's tables name.
#include <cstring>
#include <type_traits>

#include "drivers.h"

namespace imaging::detail {
namespace {

// Floats are copied as bit patterns, so every NaN keeps its payload.
template <class T>
using CopyType = std::conditional_t<std::is_same_v<T, float>, std::uint32_t, T>;

template <class E, int Kind>
void NearestRowsTyped(const E* src, E* dst, std::int32_t dstStep, std::int32_t n, std::int32_t m,
                      const std::int32_t* rowOffsets, const std::int32_t* colOffsets,
                      std::int32_t pixelStride) {
  const std::int32_t dstPixel = Kind == kMultiChannel ? pixelStride : Kind;
  const std::int32_t copied = Kind == kMultiChannel ? 3 : Kind;
  // Rows of dense pixels that repeat the previous source row are copied
  // from the previous destination row.
  const bool dense = dstPixel == copied && dstStep >= std::int64_t{n} * dstPixel;
  const E* prevDst = nullptr;
  for (std::int32_t r = 0; r < m; ++r, dst += dstStep) {
    if (dense && r > 0 && rowOffsets[r] == rowOffsets[r - 1]) {
      std::memcpy(dst, prevDst, sizeof(E) * static_cast<std::size_t>(n) * copied);
      prevDst = dst;
      continue;
    }
    const E* row = src + rowOffsets[r];
    E* d = dst;
    for (std::int32_t c = 0; c < n; ++c, d += dstPixel) {
      const E* s = row + colOffsets[c];
      for (std::int32_t k = 0; k < copied; ++k) d[k] = s[k];
    }
    prevDst = dst;
  }
}

}  // namespace

template <class T, int Kind>
void ResizeNearestRows(const void* src, void* dst, std::int32_t dstStep, std::int32_t n,
                       std::int32_t m, const std::int32_t* rowOffsets,
                       const std::int32_t* colOffsets, std::int32_t pixelStride) {
  using E = CopyType<T>;
  if constexpr (std::is_same_v<T, std::uint8_t> && Kind == kMultiChannel) {
    if (pixelStride == 3 && UseVectorPaths()) {
      NearestRows8uC3Vector(static_cast<const std::uint8_t*>(src), static_cast<std::uint8_t*>(dst),
                            dstStep, n, m, rowOffsets, colOffsets);
      return;
    }
  }
  NearestRowsTyped<E, Kind>(static_cast<const E*>(src), static_cast<E*>(dst), dstStep, n, m,
                            rowOffsets, colOffsets, pixelStride);
}

#define NVR_NEAREST(T)                                                                             \
  template void ResizeNearestRows<T, kOneChannel>(const void*, void*, std::int32_t, std::int32_t,  \
                                                  std::int32_t, const std::int32_t*,               \
                                                  const std::int32_t*, std::int32_t);              \
  template void ResizeNearestRows<T, kMultiChannel>(                                               \
      const void*, void*, std::int32_t, std::int32_t, std::int32_t, const std::int32_t*,           \
      const std::int32_t*, std::int32_t);                                                          \
  template void ResizeNearestRows<T, kFourChannel>(const void*, void*, std::int32_t, std::int32_t, \
                                                   std::int32_t, const std::int32_t*,              \
                                                   const std::int32_t*, std::int32_t);
NVR_NEAREST(std::uint8_t)
NVR_NEAREST(std::uint16_t)
NVR_NEAREST(float)
#undef NVR_NEAREST

}  // namespace imaging::detail
