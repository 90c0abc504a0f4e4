// Variant 3: Lanczos kernels and row filters. Six taps across, six rows
// down; rows and columns beyond the image are replaced by its edge rows and
// columns. Horizontal sums are single precision, strictly from tap 0 to
// tap 5; 8/16-bit vertical sums are double precision and truncated.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "variant3/variant3.h"

namespace ResizeVariant3 {
namespace {

// Six-tap horizontal pass over `channels` samples per pixel, pixels
// `stride` samples apart, walking the edge phases in order.
template <class T>
void LanczosPass(const T* src, int stride, int channels, const int32_t* columnIndex,
                 const float* columnCoef, float* out, int width, int leftMargin,
                 int availableWidth) {
  struct Phase {
    int kind;  // 0: p == value, 1: p < value
    int value;
    int taps[6];
  };
  const int W = availableWidth;
  const Phase l0 = {0, 0, {0, 0, 0, 1, 2, 3}};
  const Phase l1 = {0, stride, {-1, -1, 0, 1, 2, 3}};
  const Phase m1 = {0, 0, {-1, -1, 0, 1, 2, 3}};
  const Phase interior = {1, (W - 3) * stride, {-2, -1, 0, 1, 2, 3}};
  const Phase r3 = {0, (W - 3) * stride, {-2, -1, 0, 1, 2, 2}};
  const Phase r2 = {0, (W - 2) * stride, {-2, -1, 0, 1, 1, 1}};
  const Phase r1 = {0, (W - 1) * stride, {-2, -1, 0, 0, 0, 0}};
  const Phase* sequence[7];
  int phases = 0;
  if (leftMargin == 0) {
    sequence[phases++] = &l0;
    sequence[phases++] = &l1;
  } else if (leftMargin == 1) {
    sequence[phases++] = &m1;
  }
  sequence[phases++] = &interior;
  sequence[phases++] = &r3;
  sequence[phases++] = &r2;
  sequence[phases++] = &r1;

  int j = 0;
  for (int ph = 0; ph < phases; ++ph) {
    const Phase& phase = *sequence[ph];
    int offsets[6];
    for (int k = 0; k < 6; ++k) offsets[k] = phase.taps[k] * stride;
    for (; j < width; ++j) {
      const int p = columnIndex[j];
      if (phase.kind == 0 ? p != phase.value : p >= phase.value) break;
      const float* w = columnCoef + 6 * j;
      for (int c = 0; c < channels; ++c) {
        const T* base = src + p + c;
        float sum = static_cast<float>(base[offsets[0]]) * w[0];
        for (int k = 1; k < 6; ++k) sum = sum + static_cast<float>(base[offsets[k]]) * w[k];
        out[j * channels + c] = sum;
      }
    }
  }
}

// One vertical six-row sum, converted to the sample type.
template <class T>
inline T Combine(const float* u, const float* const* r, int i) {
  if constexpr (std::is_same_v<T, float>) {
    float sum = r[0][i] * u[0];
    for (int k = 1; k < 6; ++k) sum = sum + r[k][i] * u[k];
    return sum;
  } else {
    constexpr int kMax = std::is_same_v<T, uint8_t> ? 255 : 65535;
    double sum = static_cast<double>(r[0][i]) * static_cast<double>(u[0]);
    for (int k = 1; k < 6; ++k) sum = sum + static_cast<double>(r[k][i]) * static_cast<double>(u[k]);
    int n = TruncToInt32(sum + 1e-7);
    if (n <= 0) n = 0;
    if (n >= kMax) n = kMax;
    return static_cast<T>(n);
  }
}

bool Overlaps(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) {
  const auto pa = reinterpret_cast<std::uintptr_t>(a);
  const auto pb = reinterpret_cast<std::uintptr_t>(b);
  return pa < pb + bBytes && pb < pa + aBytes;
}

template <class T>
void BlendV(T* dst, int count, const float* u, const float* const* r) {
  int i = 0;
  if constexpr (std::is_same_v<T, float>) {
    // The vector path: the same operations lane by lane, eight values per
    // step once the destination is 16-byte aligned.
    const std::size_t bytes = static_cast<std::size_t>(count > 0 ? count : 0) * sizeof(float);
    bool vector = count >= 11 && (reinterpret_cast<std::uintptr_t>(dst) & 3) == 0 &&
                  !Overlaps(dst, bytes, u, 6 * sizeof(float));
    for (int k = 0; k < 6 && vector; ++k) vector = !Overlaps(dst, bytes, r[k], bytes);
    if (vector) {
      for (; i < count && (reinterpret_cast<std::uintptr_t>(dst + i) & 15) != 0; ++i) {
        dst[i] = Combine<T>(u, r, i);
      }
      __m128 w[6];
      for (int k = 0; k < 6; ++k) w[k] = _mm_set1_ps(u[k]);
      for (; i + 8 <= count; i += 8) {
        for (int h = 0; h < 8; h += 4) {
          __m128 sum = _mm_mul_ps(_mm_loadu_ps(r[0] + i + h), w[0]);
          for (int k = 1; k < 6; ++k) {
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(r[k] + i + h), w[k]));
          }
          _mm_store_ps(dst + i + h, sum);
        }
      }
    }
  }
  for (; i < count; ++i) dst[i] = Combine<T>(u, r, i);
}

template <class T>
void BlendV3in4(T* dst, int count, const float* u, const float* const* r) {
  for (int j = 0; j < count; ++j) {
    for (int c = 0; c < 3; ++c) dst[4 * j + c] = Combine<T>(u, r, 3 * j + c);
  }
}

// The kernel: a ring of six filtered rows in tap order.
template <class T>
void LanczosRows(const void* src, void* dst, int S, int dstStep, int width, int height,
                 const int32_t* rowIndex, const int32_t* columnIndex, const float* rowCoef,
                 const float* columnCoef, float* const* buffers, int leftMargin, int T0,
                 int availableWidth, int H, int rowStepAtMostOne, int pixelStride, int channels,
                 bool oneChannel) {
  const T* s = static_cast<const T*>(src);
  T* d = static_cast<T*>(dst);
  const int N = oneChannel ? 1 : channels;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * N * sizeof(float);
  auto filter = [&](const T* row, float* out) {
    if (oneChannel) {
      LanczosPass(row, 1, 1, columnIndex, columnCoef, out, width, leftMargin, availableWidth);
    } else if (channels == 3) {
      LanczosPass(row, pixelStride == 4 ? 4 : 3, 3, columnIndex, columnCoef, out, width,
                  leftMargin, availableWidth);
    } else {
      LanczosPass(row, 4, 4, columnIndex, columnCoef, out, width, leftMargin, availableWidth);
    }
  };
  auto copy = [&](const float* from, float* to) { std::memcpy(to, from, rowBytes); };

  // Set-up: the window of a virtual destination row centred on row -1.
  const T* origin = s + rowIndex[0];
  float* b[6] = {buffers[0], buffers[1], buffers[2], buffers[3], buffers[4], buffers[5]};
  filter(origin, b[3]);
  if (H == 1) {
    copy(b[3], b[4]);
    copy(b[3], b[5]);
  } else if (H == 2) {
    filter(origin + S, b[4]);
    copy(b[4], b[5]);
  } else {
    filter(origin + S, b[4]);
    filter(origin + 2 * S, b[5]);
  }
  if (T0 == 0) {
    copy(b[3], b[1]);
    copy(b[3], b[2]);
  } else if (T0 == 1) {
    filter(origin - S, b[2]);
    copy(b[2], b[1]);
  } else {
    filter(origin - 2 * S, b[1]);
    filter(origin - S, b[2]);
  }
  float* ring[6] = {b[0], b[1], b[2], b[3], b[4], b[5]};
  int last = rowIndex[0] - 1;

  for (int i = 0; i < height; ++i) {
    const int v = rowIndex[i];
    if (v > last) {
      const int y = v / S;
      if (rowStepAtMostOne) {
        float* fresh = ring[0];
        if (v < (H - 3) * S) {
          filter(s + v + 3 * S, fresh);
        } else {
          copy(ring[5], fresh);
        }
        for (int k = 0; k < 5; ++k) ring[k] = ring[k + 1];
        ring[5] = fresh;
      } else {
        int n = 1;
        for (int k = 2; k <= 6; ++k) n += v >= last + k * S ? 1 : 0;
        for (int j = 0; j < n; ++j) {
          int rows = 3 - j;  // tap 5 - j, relative to row y
          if (rows > H - 1 - y) rows = H - 1 - y;
          filter(s + v + rows * S, ring[j]);
        }
        float* next[6];
        int at = 0;
        for (int k = n; k < 6; ++k) next[at++] = ring[k];
        for (int k = n - 1; k >= 0; --k) next[at++] = ring[k];
        for (int k = 0; k < 6; ++k) ring[k] = next[k];
      }
      last = v;
    }
    T* out = d + static_cast<std::ptrdiff_t>(i) * dstStep;
    const float* u = rowCoef + 6 * i;
    if (oneChannel) {
      BlendV(out, width, u, ring);
    } else if (pixelStride == channels) {
      BlendV(out, width * channels, u, ring);
    } else {
      BlendV3in4(out, width, u, ring);
    }
  }
}

}  // namespace

#define V3_LANCZOS_FILTERS(T, sfx)                                                          \
  void ResizeLanczosRowH1##sfx(const T* src, const int32_t* columnIndex,                    \
                               const float* columnCoef, float* out, int width,              \
                               int leftMargin, int availableWidth) {                        \
    LanczosPass(src, 1, 1, columnIndex, columnCoef, out, width, leftMargin, availableWidth); \
  }                                                                                         \
  void ResizeLanczosRowH4##sfx(const T* src, const int32_t* columnIndex,                    \
                               const float* columnCoef, float* out, int width,              \
                               int leftMargin, int availableWidth) {                        \
    LanczosPass(src, 4, 4, columnIndex, columnCoef, out, width, leftMargin, availableWidth); \
  }                                                                                         \
  void ResizeLanczosRowH3##sfx(const T* src, int pixelStride, const int32_t* columnIndex,   \
                               const float* columnCoef, float* out, int width,              \
                               int leftMargin, int availableWidth) {                        \
    LanczosPass(src, pixelStride == 4 ? 4 : 3, 3, columnIndex, columnCoef, out, width,      \
                leftMargin, availableWidth);                                                \
  }                                                                                         \
  void ResizeLanczosBlendV##sfx(T* dst, int count, const float* weights, const float* r0,   \
                                const float* r1, const float* r2, const float* r3,          \
                                const float* r4, const float* r5) {                         \
    const float* rows[6] = {r0, r1, r2, r3, r4, r5};                                        \
    BlendV(dst, count, weights, rows);                                                      \
  }                                                                                         \
  void ResizeLanczosBlendV3in4##sfx(T* dst, int count, const float* weights,                \
                                    const float* r0, const float* r1, const float* r2,      \
                                    const float* r3, const float* r4, const float* r5) {    \
    const float* rows[6] = {r0, r1, r2, r3, r4, r5};                                        \
    BlendV3in4(dst, count, weights, rows);                                                  \
  }
V3_LANCZOS_FILTERS(uint8_t, )
V3_LANCZOS_FILTERS(uint16_t, _16u)
V3_LANCZOS_FILTERS(float, _32f)
#undef V3_LANCZOS_FILTERS

#define V3_LANCZOS_KERNEL(name, T, one)                                                     \
  void name(const void* src, void* dst, int srcStep, int dstStep, int width, int height,   \
            const int32_t* rowIndex, const int32_t* columnIndex, const float* rowCoef,     \
            const float* columnCoef, float* buffer1, float* buffer2, float* buffer3,       \
            float* buffer4, float* buffer5, float* buffer6, int leftMargin, int topMargin,  \
            int availableWidth, int availableHeight, int rowStepAtMostOne, int pixelStride, \
            int channels) {                                                                 \
    float* const buffers[6] = {buffer1, buffer2, buffer3, buffer4, buffer5, buffer6};       \
    LanczosRows<T>(src, dst, srcStep, dstStep, width, height, rowIndex, columnIndex,        \
                   rowCoef, columnCoef, buffers, leftMargin, topMargin, availableWidth,     \
                   availableHeight, rowStepAtMostOne, pixelStride, channels, one);          \
  }
V3_LANCZOS_KERNEL(ResizeLanczosRows, uint8_t, false)
V3_LANCZOS_KERNEL(ResizeLanczosRows_16u, uint16_t, false)
V3_LANCZOS_KERNEL(ResizeLanczosRows_32f, float, false)
V3_LANCZOS_KERNEL(ResizeLanczosRowsC1, uint8_t, true)
V3_LANCZOS_KERNEL(ResizeLanczosRowsC1_16u, uint16_t, true)
V3_LANCZOS_KERNEL(ResizeLanczosRowsC1_32f, float, true)
#undef V3_LANCZOS_KERNEL

}  // namespace ResizeVariant3
