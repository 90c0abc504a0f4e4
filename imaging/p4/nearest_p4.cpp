// Nearest-neighbour kernels: plain element copies through the offset tables.
#include <cstdint>
#include <type_traits>

#include "p4/kernels_p4.h"

namespace imaging::p4 {

template <class T, int kCopy>
void NearestRows_P4(const void* src, void* dst, std::int32_t dstStep, std::int32_t width,
                    std::int32_t height, const std::int32_t* rowOfs, const std::int32_t* colOfs,
                    std::int32_t pixelStride) {
  // Floats move as their bit patterns, so NaN payloads and -0 survive.
  using E = std::conditional_t<std::is_same_v<T, float>, std::uint32_t, T>;
  const E* s = static_cast<const E*>(src);
  E* d = static_cast<E*>(dst);
  const std::int64_t advance = kCopy == 3 ? pixelStride : kCopy;
  for (std::int32_t i = 0; i < height; ++i, d += dstStep) {
    const E* row = s + rowOfs[i];
    std::int32_t j = 0;
    if constexpr (kCopy == 1) {
      if (width >= 6) {
        for (; j + 5 <= width; j += 5) {
          d[j] = row[colOfs[j]];
          d[j + 1] = row[colOfs[j + 1]];
          d[j + 2] = row[colOfs[j + 2]];
          d[j + 3] = row[colOfs[j + 3]];
          d[j + 4] = row[colOfs[j + 4]];
        }
      }
    } else if constexpr (kCopy == 3) {
      if (width >= 4) {
        for (; j + 3 <= width; j += 3) {
          for (int u = 0; u < 3; ++u) {
            const E* p = row + colOfs[j + u];
            E* q = d + (j + u) * advance;
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
          }
        }
      }
    }
    for (; j < width; ++j) {
      const E* p = row + colOfs[j];
      E* q = d + j * advance;
      for (int c = 0; c < kCopy; ++c) q[c] = p[c];
    }
  }
}

#define P4_NEAREST(T)                                                                              \
  template void NearestRows_P4<T, 1>(const void*, void*, std::int32_t, std::int32_t, std::int32_t, \
                                     const std::int32_t*, const std::int32_t*, std::int32_t);      \
  template void NearestRows_P4<T, 3>(const void*, void*, std::int32_t, std::int32_t, std::int32_t, \
                                     const std::int32_t*, const std::int32_t*, std::int32_t);      \
  template void NearestRows_P4<T, 4>(const void*, void*, std::int32_t, std::int32_t, std::int32_t, \
                                     const std::int32_t*, const std::int32_t*, std::int32_t);
P4_NEAREST(std::uint8_t)
P4_NEAREST(std::uint16_t)
P4_NEAREST(float)
#undef P4_NEAREST

namespace {
constexpr ResizeKernelSlot_P4 Lz(LanczosKernel_P4 k) { return {nullptr, nullptr, nullptr, k}; }
constexpr ResizeKernelSlot_P4 Cu(CubicKernel_P4 k) { return {nullptr, nullptr, k, nullptr}; }
constexpr ResizeKernelSlot_P4 Li(LinearKernel_P4 k) { return {nullptr, k, nullptr, nullptr}; }
constexpr ResizeKernelSlot_P4 Ne(NearestKernel_P4 k) { return {k, nullptr, nullptr, nullptr}; }
}  // namespace

const ResizeKernelSlot_P4 ResizeKernelTable_P4[kResizeKernelCount_P4] = {
    Lz(ResizeLanczosRows_P4),   Lz(ResizeLanczosRows_16u_P4),   Lz(ResizeLanczosRows_32f_P4),
    Lz(ResizeLanczosRowsC1_P4), Lz(ResizeLanczosRowsC1_16u_P4), Lz(ResizeLanczosRowsC1_32f_P4),
    Cu(ResizeCubicRows_P4),     Cu(ResizeCubicRows_16u_P4),     Cu(ResizeCubicRows_32f_P4),
    Cu(ResizeCubicRowsC1_P4),   Cu(ResizeCubicRowsC1_16u_P4),   Cu(ResizeCubicRowsC1_32f_P4),
    Li(ResizeLinearRows_P4),    Li(ResizeLinearRows_16u_P4),    Li(ResizeLinearRows_32f_P4),
    Li(ResizeLinearRowsC1_P4),  Li(ResizeLinearRowsC1_16u_P4),  Li(ResizeLinearRowsC1_32f_P4),
    Ne(ResizeNearestRows_P4),   Ne(ResizeNearestRows_16u_P4),   Ne(ResizeNearestRows_32f_P4),
    Ne(ResizeNearestRowsC1_P4), Ne(ResizeNearestRowsC1_16u_P4), Ne(ResizeNearestRowsC1_32f_P4),
    Ne(ResizeNearestRowsC4_P4), Ne(ResizeNearestRowsC4_16u_P4), Ne(ResizeNearestRowsC4_32f_P4),
};

}  // namespace imaging::p4
