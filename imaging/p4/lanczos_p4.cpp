// Lanczos kernels: six taps across into float row buffers (single
// precision), six buffered rows down. Only the edges of the whole source
// clamp; pixels around the region are read where the image has them.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "p4/kernels_p4.h"

namespace imaging::p4 {
namespace {

// One filtered value: six products in single precision, added in order.
template <class T>
inline float Taps6(const T* row, std::int64_t stride, const std::int32_t* idx, const float* w) {
  float sum = w[0] * static_cast<float>(row[idx[0] * stride]);
  for (int k = 1; k < 6; ++k) {
    const float prod = w[k] * static_cast<float>(row[idx[k] * stride]);
    sum = sum + prod;
  }
  return sum;
}

// Filters one source row: kCh channels at `stride` elements per pixel,
// `per` values per destination column in the output.
template <class T, int kCh>
void FilterRow(const T* row, std::int32_t stride, const std::int32_t* colOfs, const float* cw,
               float* out, std::int32_t width, std::int32_t regionX, std::int32_t roomX) {
  for (std::int32_t j = 0; j < width; ++j) {
    const std::int32_t ix = colOfs[j] / stride;
    std::int32_t idx[6];
    for (int k = 0; k < 6; ++k) idx[k] = std::clamp(ix - 2 + k, -regionX, roomX - 1);
    for (int c = 0; c < kCh; ++c) {
      out[std::int64_t{j} * kCh + c] = Taps6(row + c, stride, idx, cw + 6 * std::int64_t{j});
    }
  }
}

template <class T>
inline T StoreSum(double a) {
  constexpr double kMax = std::is_same_v<T, std::uint8_t> ? 255.0 : 65535.0;
  const double v = a + 1e-7;
  if (!(v >= 1.0)) return 0;  // truncates to 0 or less (NaN included)
  if (v >= kMax) return static_cast<T>(kMax);
  return static_cast<T>(static_cast<std::int32_t>(v));
}

template <class T>
inline T Blend6(const float* const* r, std::int64_t n, const float* w) {
  if constexpr (std::is_same_v<T, float>) {
    float sum = r[0][n] * w[0];
    for (int k = 1; k < 6; ++k) {
      const float prod = r[k][n] * w[k];
      sum = sum + prod;
    }
    return sum;
  } else {
    double a = static_cast<double>(r[0][n]) * static_cast<double>(w[0]);
    for (int k = 1; k < 6; ++k) a += static_cast<double>(r[k][n]) * static_cast<double>(w[k]);
    return StoreSum<T>(a);
  }
}

inline bool Overlaps(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) {
  const auto x = reinterpret_cast<std::uintptr_t>(a);
  const auto y = reinterpret_cast<std::uintptr_t>(b);
  return x < y + bBytes && y < x + aBytes;
}

}  // namespace

template <class T>
void LanczosRowH1_P4(const T* row, const std::int32_t* colOfs, const float* cw, float* out,
                     std::int32_t width, std::int32_t regionX, std::int32_t roomX) {
  FilterRow<T, 1>(row, 1, colOfs, cw, out, width, regionX, roomX);
}
template <class T>
void LanczosRowH3_P4(const T* row, std::int32_t pixelStride, const std::int32_t* colOfs,
                     const float* cw, float* out, std::int32_t width, std::int32_t regionX,
                     std::int32_t roomX) {
  FilterRow<T, 3>(row, pixelStride, colOfs, cw, out, width, regionX, roomX);
}
template <class T>
void LanczosRowH4_P4(const T* row, const std::int32_t* colOfs, const float* cw, float* out,
                     std::int32_t width, std::int32_t regionX, std::int32_t roomX) {
  FilterRow<T, 4>(row, 4, colOfs, cw, out, width, regionX, roomX);
}

template <class T>
void LanczosBlendV_P4(T* dst, std::int32_t count, const float* w, const float* r0, const float* r1,
                      const float* r2, const float* r3, const float* r4, const float* r5) {
  const float* const r[6] = {r0, r1, r2, r3, r4, r5};
  std::int32_t n = 0;
  if constexpr (std::is_same_v<T, float>) {
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(float);
    bool vector = count >= 11 && !Overlaps(dst, bytes, w, 6 * sizeof(float));
    for (int k = 0; k < 6 && vector; ++k) vector = !Overlaps(dst, bytes, r[k], bytes);
    if (vector && reinterpret_cast<std::uintptr_t>(dst) % 4 == 0) {
      for (; n < count && reinterpret_cast<std::uintptr_t>(dst + n) % 16 != 0; ++n) {
        dst[n] = Blend6<T>(r, n, w);
      }
      __m128 wv[6];
      for (int k = 0; k < 6; ++k) wv[k] = _mm_set1_ps(w[k]);
      for (; n + 8 <= count; n += 8) {
        __m128 a = _mm_mul_ps(_mm_loadu_ps(r[0] + n), wv[0]);
        __m128 b = _mm_mul_ps(_mm_loadu_ps(r[0] + n + 4), wv[0]);
        for (int k = 1; k < 6; ++k) {
          a = _mm_add_ps(a, _mm_mul_ps(_mm_loadu_ps(r[k] + n), wv[k]));
          b = _mm_add_ps(b, _mm_mul_ps(_mm_loadu_ps(r[k] + n + 4), wv[k]));
        }
        _mm_store_ps(dst + n, a);
        _mm_store_ps(dst + n + 4, b);
      }
    }
  }
  for (; n < count; ++n) dst[n] = Blend6<T>(r, n, w);
}

template <class T>
void LanczosBlendVA4_P4(T* dst, std::int32_t pixels, const float* w, const float* r0,
                        const float* r1, const float* r2, const float* r3, const float* r4,
                        const float* r5) {
  const float* const r[6] = {r0, r1, r2, r3, r4, r5};
  for (std::int64_t p = 0; p < pixels; ++p) {
    for (int c = 0; c < 3; ++c) dst[4 * p + c] = Blend6<T>(r, 3 * p + c, w);
  }
}

template <class T, bool kMulti>
void LanczosRows_P4(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,
                    std::int32_t width, std::int32_t height, const std::int32_t* rowOfs,
                    const std::int32_t* colOfs, const float* rowWeights, const float* colWeights,
                    float* buffer0, float* buffer1, float* buffer2, float* buffer3, float* buffer4,
                    float* buffer5, std::int32_t regionX, std::int32_t regionY, std::int32_t roomX,
                    std::int32_t roomY, std::int32_t enlarging, std::int32_t pixelStride,
                    std::int32_t channels) {
  const T* s = static_cast<const T*>(src);
  T* d = static_cast<T*>(dst);
  const std::int32_t e = kMulti ? (channels == 3 ? 3 : 4) : 1;
  const bool packed = !kMulti || pixelStride == channels;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * e * sizeof(float);
  auto clampY = [&](std::int64_t y) {
    return std::clamp<std::int64_t>(y, -std::int64_t{regionY}, roomY - 1);
  };
  auto filter = [&](std::int64_t y, float* out) {
    const T* row = s + clampY(y) * srcStep;
    if constexpr (!kMulti) {
      LanczosRowH1_P4<T>(row, colOfs, colWeights, out, width, regionX, roomX);
    } else if (channels == 3) {
      LanczosRowH3_P4<T>(row, pixelStride, colOfs, colWeights, out, width, regionX, roomX);
    } else {
      LanczosRowH4_P4<T>(row, colOfs, colWeights, out, width, regionX, roomX);
    }
  };
  auto copy = [&](float* to, const float* from) { std::memcpy(to, from, rowBytes); };

  float* R[6] = {buffer0, buffer1, buffer2, buffer3, buffer4, buffer5};
  filter(0, R[3]);
  if (roomY == 1) {
    copy(R[4], R[3]);
    copy(R[5], R[3]);
  } else {
    filter(1, R[4]);
    if (roomY == 2) {
      copy(R[5], R[4]);
    } else {
      filter(2, R[5]);
    }
  }
  if (regionY == 0) {
    copy(R[1], R[3]);
    copy(R[2], R[3]);
  } else if (regionY == 1) {
    filter(-1, R[2]);
    copy(R[1], R[2]);
  } else {
    filter(-2, R[1]);
    filter(-1, R[2]);
  }
  const std::int64_t step = srcStep;
  std::int64_t last = std::int64_t{rowOfs[0]} - 1;
  for (std::int32_t i = 0; i < height; ++i) {
    const std::int64_t v = rowOfs[i];
    const std::int64_t y = v / step;
    if (v > last) {
      if (enlarging != 0) {
        std::rotate(R, R + 1, R + 6);
        if (y < roomY - 3) {
          filter(y + 3, R[5]);
        } else {
          copy(R[5], R[4]);
        }
      } else {
        int k = 1;
        if (i > 0) {
          while (k < 6 && v >= last + (k + 1) * step) ++k;
        }
        std::rotate(R, R + (k == 6 ? 0 : k), R + 6);
        for (int m = 0; m < k; ++m) filter(y + 3 - m, R[5 - m]);
      }
      last = v;
    }
    T* out = d + std::int64_t{i} * dstStep;
    const float* w = rowWeights + 6 * std::int64_t{i};
    if (packed) {
      LanczosBlendV_P4<T>(out, width * e, w, R[0], R[1], R[2], R[3], R[4], R[5]);
    } else {
      LanczosBlendVA4_P4<T>(out, width, w, R[0], R[1], R[2], R[3], R[4], R[5]);
    }
  }
}

#define P4_LANCZOS(T)                                                                             \
  template void LanczosRows_P4<T, true>(                                                          \
      const void*, void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,                 \
      const std::int32_t*, const std::int32_t*, const float*, const float*, float*, float*,       \
      float*, float*, float*, float*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,     \
      std::int32_t, std::int32_t, std::int32_t);                                                  \
  template void LanczosRows_P4<T, false>(                                                         \
      const void*, void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,                 \
      const std::int32_t*, const std::int32_t*, const float*, const float*, float*, float*,       \
      float*, float*, float*, float*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,     \
      std::int32_t, std::int32_t, std::int32_t);                                                  \
  template void LanczosRowH1_P4<T>(const T*, const std::int32_t*, const float*, float*,           \
                                   std::int32_t, std::int32_t, std::int32_t);                     \
  template void LanczosRowH3_P4<T>(const T*, std::int32_t, const std::int32_t*, const float*,     \
                                   float*, std::int32_t, std::int32_t, std::int32_t);             \
  template void LanczosRowH4_P4<T>(const T*, const std::int32_t*, const float*, float*,           \
                                   std::int32_t, std::int32_t, std::int32_t);                     \
  template void LanczosBlendV_P4<T>(T*, std::int32_t, const float*, const float*, const float*,   \
                                    const float*, const float*, const float*, const float*);      \
  template void LanczosBlendVA4_P4<T>(T*, std::int32_t, const float*, const float*, const float*, \
                                      const float*, const float*, const float*, const float*);
P4_LANCZOS(std::uint8_t)
P4_LANCZOS(std::uint16_t)
P4_LANCZOS(float)
#undef P4_LANCZOS

}  // namespace imaging::p4
