// Lanczos kernels and row filters: six taps across, six filtered rows down.
// Horizontal passes walk fixed edge phases; 8u and 16u vertical sums are
// single precision, converted to samples on the x87 unit.
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "variant2/kernels.h"
#include "variant2/x87.h"

namespace ResizeVariant2 {
namespace {

float SixTaps(const float* x, const float* w) {
  float s = x[0] * w[0];
  for (int k = 1; k < 6; ++k) {
    const float p = x[k] * w[k];
    s = s + p;
  }
  return s;
}

// One phase of the walk: tap offsets in pixels from the column's pixel.
struct Phase {
  int taps[6];
};
constexpr Phase kL0{{0, 0, 0, 1, 2, 3}};
constexpr Phase kL1{{-1, -1, 0, 1, 2, 3}};
constexpr Phase kM1{{-1, -1, 0, 1, 2, 3}};
constexpr Phase kInterior{{-2, -1, 0, 1, 2, 3}};
constexpr Phase kR3{{-2, -1, 0, 1, 2, 2}};
constexpr Phase kR2{{-2, -1, 0, 1, 1, 1}};
constexpr Phase kR1{{-2, -1, 0, 0, 0, 0}};

// The horizontal six-tap pass: `values` channels per pixel, pixels `stride`
// samples apart. The walk goes through the phases of the left margin in
// order and never returns to an earlier one.
template <class T>
void LanczosRow(const T* src, std::int32_t stride, int values, const std::int32_t* colIdx,
                const float* coef, float* out, std::int32_t width, std::int32_t leftMargin,
                std::int32_t availWidth) {
  const std::int64_t st = stride;
  const std::int64_t interiorEnd = (std::int64_t{availWidth} - 3) * st;
  std::int32_t j = 0;
  auto run = [&](const Phase& ph, auto takes) {
    for (; j < width && takes(std::int64_t{colIdx[j]}); ++j) {
      const T* px = src + colIdx[j];
      const float* w = coef + 6 * j;
      for (int c = 0; c < values; ++c) {
        float x[6];
        for (int k = 0; k < 6; ++k) x[k] = static_cast<float>(px[ph.taps[k] * st + c]);
        out[j * values + c] = SixTaps(x, w);
      }
    }
  };
  if (leftMargin == 0) {
    run(kL0, [](std::int64_t p) { return p == 0; });
    run(kL1, [&](std::int64_t p) { return p == st; });
  } else if (leftMargin == 1) {
    run(kM1, [](std::int64_t p) { return p == 0; });
  }
  run(kInterior, [&](std::int64_t p) { return p < interiorEnd; });
  run(kR3, [&](std::int64_t p) { return p == interiorEnd; });
  run(kR2, [&](std::int64_t p) { return p == interiorEnd + st; });
  run(kR1, [&](std::int64_t p) { return p == interiorEnd + 2 * st; });
}

// The vertical six-row combination of row sample s into dst[Slot(s)].
template <class T>
void LanczosBlendScalar(T* dst, std::int32_t from, std::int32_t count, const float* u,
                        const float* const* r, bool threeInFour) {
  for (std::int32_t s = from; s < count; ++s) {
    const float x[6] = {r[0][s], r[1][s], r[2][s], r[3][s], r[4][s], r[5][s]};
    const float v = SixTaps(x, u);
    const std::int32_t at = threeInFour ? 4 * (s / 3) + s % 3 : s;
    if constexpr (std::is_same_v<T, float>) {
      dst[at] = v;
    } else {
      dst[at] = static_cast<T>(ToSampleX87(v, std::is_same_v<T, std::uint8_t> ? 255 : 65535));
    }
  }
}

bool Overlaps(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes) {
  const auto pa = reinterpret_cast<std::uintptr_t>(a);
  const auto pb = reinterpret_cast<std::uintptr_t>(b);
  return pa < pb + bBytes && pb < pa + aBytes;
}

// 32f contiguous combination: single values up to a 16-byte boundary, then
// eight per step in two vectors (each lane the scalar order), then the rest.
void LanczosBlend32f(float* dst, std::int32_t count, const float* u, const float* const* r) {
  std::int32_t i = 0;
  bool vector = count >= 11 && reinterpret_cast<std::uintptr_t>(dst) % 4 == 0 &&
                !Overlaps(dst, 4u * count, u, 6 * sizeof(float));
  for (int k = 0; vector && k < 6; ++k) vector = !Overlaps(dst, 4u * count, r[k], 4u * count);
  if (vector) {
    for (; i < count && reinterpret_cast<std::uintptr_t>(dst + i) % 16 != 0; ++i) {
      LanczosBlendScalar(dst, i, i + 1, u, r, false);
    }
    __m128 w[6];
    for (int k = 0; k < 6; ++k) w[k] = _mm_set1_ps(u[k]);
    for (; i + 8 <= count; i += 8) {
      for (int k = 0; k < 6; ++k) {
        _mm_prefetch(reinterpret_cast<const char*>(r[k] + i) + 64, _MM_HINT_NTA);
      }
      __m128 a = _mm_mul_ps(_mm_loadu_ps(r[0] + i), w[0]);
      __m128 b = _mm_mul_ps(_mm_loadu_ps(r[0] + i + 4), w[0]);
      for (int k = 1; k < 6; ++k) {
        a = _mm_add_ps(a, _mm_mul_ps(_mm_loadu_ps(r[k] + i), w[k]));
        b = _mm_add_ps(b, _mm_mul_ps(_mm_loadu_ps(r[k] + i + 4), w[k]));
      }
      _mm_store_ps(dst + i, a);
      _mm_store_ps(dst + i + 4, b);
    }
  }
  LanczosBlendScalar(dst, i, count, u, r, false);
}

}  // namespace

#define NVR_V2_LANCZOS_FILTER_DEFS(T, sfx)                                                         \
  void ResizeLanczosRowH1##sfx(const T* src, const std::int32_t* colIdx, const float* colCoef,     \
                               float* out, std::int32_t width, std::int32_t leftMargin,            \
                               std::int32_t availWidth) {                                          \
    LanczosRow(src, 1, 1, colIdx, colCoef, out, width, leftMargin, availWidth);                    \
  }                                                                                                \
  void ResizeLanczosRowH4##sfx(const T* src, const std::int32_t* colIdx, const float* colCoef,     \
                               float* out, std::int32_t width, std::int32_t leftMargin,            \
                               std::int32_t availWidth) {                                          \
    LanczosRow(src, 4, 4, colIdx, colCoef, out, width, leftMargin, availWidth);                    \
  }                                                                                                \
  void ResizeLanczosRowH3##sfx(const T* src, std::int32_t pixelStride, const std::int32_t* colIdx, \
                               const float* colCoef, float* out, std::int32_t width,               \
                               std::int32_t leftMargin, std::int32_t availWidth) {                 \
    LanczosRow(src, pixelStride, 3, colIdx, colCoef, out, width, leftMargin, availWidth);          \
  }                                                                                                \
  void ResizeLanczosBlendV3in4##sfx(T* dst, std::int32_t count, const float* u, const float* r0,   \
                                    const float* r1, const float* r2, const float* r3,             \
                                    const float* r4, const float* r5) {                            \
    const float* r[6] = {r0, r1, r2, r3, r4, r5};                                                  \
    LanczosBlendScalar(dst, 0, 3 * count, u, r, true);                                             \
  }
NVR_V2_LANCZOS_FILTER_DEFS(std::uint8_t, )
NVR_V2_LANCZOS_FILTER_DEFS(std::uint16_t, _16u)
NVR_V2_LANCZOS_FILTER_DEFS(float, _32f)
#undef NVR_V2_LANCZOS_FILTER_DEFS

void ResizeLanczosBlendV(std::uint8_t* dst, std::int32_t count, const float* u, const float* r0,
                         const float* r1, const float* r2, const float* r3, const float* r4,
                         const float* r5) {
  const float* r[6] = {r0, r1, r2, r3, r4, r5};
  LanczosBlendScalar(dst, 0, count, u, r, false);
}
void ResizeLanczosBlendV_16u(std::uint16_t* dst, std::int32_t count, const float* u,
                             const float* r0, const float* r1, const float* r2, const float* r3,
                             const float* r4, const float* r5) {
  const float* r[6] = {r0, r1, r2, r3, r4, r5};
  LanczosBlendScalar(dst, 0, count, u, r, false);
}
void ResizeLanczosBlendV_32f(float* dst, std::int32_t count, const float* u, const float* r0,
                             const float* r1, const float* r2, const float* r3, const float* r4,
                             const float* r5) {
  const float* r[6] = {r0, r1, r2, r3, r4, r5};
  LanczosBlend32f(dst, count, u, r);
}

namespace {

template <class T, class RowH1, class RowH3, class RowH4, class BlendV, class Blend3in4>
void LanczosRowsImpl(bool oneChannel, const void* src, void* dst, std::int32_t srcStep,
                     std::int32_t dstStep, std::int32_t width, std::int32_t height,
                     const std::int32_t* rowIdx, const std::int32_t* colIdx, const float* rowCoef,
                     const float* colCoef, float* const (&buf)[6], std::int32_t leftMargin,
                     std::int32_t topMargin, std::int32_t availWidth, std::int32_t availHeight,
                     std::int32_t rowStepAtMostOne, std::int32_t pixelStride, std::int32_t channels,
                     RowH1 h1, RowH3 h3, RowH4 h4, BlendV bv, Blend3in4 b34) {
  const T* s = static_cast<const T*>(src);
  T* d = static_cast<T*>(dst);
  const std::int64_t st = srcStep;
  const std::int32_t values = oneChannel ? 1 : channels;
  const std::size_t rowBytes = sizeof(float) * static_cast<std::size_t>(width) * values;
  auto filter = [&](std::int64_t offset, float* out) {
    const T* row = s + offset;
    if (oneChannel) {
      h1(row, colIdx, colCoef, out, width, leftMargin, availWidth);
    } else if (channels == 3) {
      h3(row, pixelStride, colIdx, colCoef, out, width, leftMargin, availWidth);
    } else {
      h4(row, colIdx, colCoef, out, width, leftMargin, availWidth);
    }
  };
  auto copy = [&](const float* from, float* to) { std::memcpy(to, from, rowBytes); };

  // Set-up: the window of a virtual destination row centred on row -1.
  const std::int64_t v0 = rowIdx[0];
  const std::int64_t base = v0 - (v0 / st) * st;  // offset of row 0
  filter(base, buf[3]);
  if (availHeight == 1) {
    copy(buf[3], buf[4]);
    copy(buf[3], buf[5]);
  } else if (availHeight == 2) {
    filter(base + st, buf[4]);
    copy(buf[4], buf[5]);
  } else {
    filter(base + st, buf[4]);
    filter(base + 2 * st, buf[5]);
  }
  if (topMargin == 0) {
    copy(buf[3], buf[1]);
    copy(buf[3], buf[2]);
  } else if (topMargin == 1) {
    filter(base - st, buf[2]);
    copy(buf[2], buf[1]);
  } else {
    filter(base - 2 * st, buf[1]);
    filter(base - st, buf[2]);
  }
  float* ring[6] = {buf[0], buf[1], buf[2], buf[3], buf[4], buf[5]};
  std::int64_t last = v0 - 1;
  const std::int64_t lastRow = (std::int64_t{availHeight} - 1) * st;

  for (std::int32_t i = 0; i < height; ++i) {
    const std::int64_t v = rowIdx[i];
    if (v > last) {
      if (rowStepAtMostOne != 0) {
        float* in = ring[0];
        if (v < lastRow - 2 * st) {
          filter(v + 3 * st, in);
        } else {
          copy(ring[5], in);
        }
        for (int k = 0; k < 5; ++k) ring[k] = ring[k + 1];
        ring[5] = in;
      } else {
        int n = 1;
        for (int k = 2; k <= 6; ++k) n += v >= last + k * st ? 1 : 0;
        for (int j = 0; j < n; ++j) {
          // Tap 5 - j, row y + 3 - j, read from the last image row below it.
          std::int64_t off = (3 - j) * st;
          if (v + off > lastRow) off = lastRow - v;
          filter(v + off, ring[j]);
        }
        float* next[6];
        for (int k = n; k < 6; ++k) next[k - n] = ring[k];
        for (int k = 0; k < n; ++k) next[6 - n + k] = ring[n - 1 - k];
        for (int k = 0; k < 6; ++k) ring[k] = next[k];
      }
      last = v;
    }
    T* out = d + std::int64_t{i} * dstStep;
    const float* u = rowCoef + 6 * std::int64_t{i};
    if (oneChannel) {
      bv(out, width, u, ring[0], ring[1], ring[2], ring[3], ring[4], ring[5]);
    } else if (pixelStride == channels) {
      bv(out, width * channels, u, ring[0], ring[1], ring[2], ring[3], ring[4], ring[5]);
    } else {
      b34(out, width, u, ring[0], ring[1], ring[2], ring[3], ring[4], ring[5]);
    }
  }
}

}  // namespace

#define NVR_V2_LANCZOS_DEF(name, one, T, sfx)                                                      \
  void name(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,                \
            std::int32_t width, std::int32_t height, const std::int32_t* rowIdx,                   \
            const std::int32_t* colIdx, const float* rowCoef, const float* colCoef, float* buf1,   \
            float* buf2, float* buf3, float* buf4, float* buf5, float* buf6,                       \
            std::int32_t leftMargin, std::int32_t topMargin, std::int32_t availWidth,              \
            std::int32_t availHeight, std::int32_t rowStepAtMostOne, std::int32_t pixelStride,     \
            std::int32_t channels) {                                                               \
    float* const buf[6] = {buf1, buf2, buf3, buf4, buf5, buf6};                                    \
    LanczosRowsImpl<T>(one, src, dst, srcStep, dstStep, width, height, rowIdx, colIdx, rowCoef,    \
                       colCoef, buf, leftMargin, topMargin, availWidth, availHeight,               \
                       rowStepAtMostOne, pixelStride, channels, ResizeLanczosRowH1##sfx,           \
                       ResizeLanczosRowH3##sfx, ResizeLanczosRowH4##sfx, ResizeLanczosBlendV##sfx, \
                       ResizeLanczosBlendV3in4##sfx);                                              \
  }
NVR_V2_LANCZOS_DEF(ResizeLanczosRows, false, std::uint8_t, )
NVR_V2_LANCZOS_DEF(ResizeLanczosRows_16u, false, std::uint16_t, _16u)
NVR_V2_LANCZOS_DEF(ResizeLanczosRows_32f, false, float, _32f)
NVR_V2_LANCZOS_DEF(ResizeLanczosRowsC1, true, std::uint8_t, )
NVR_V2_LANCZOS_DEF(ResizeLanczosRowsC1_16u, true, std::uint16_t, _16u)
NVR_V2_LANCZOS_DEF(ResizeLanczosRowsC1_32f, true, float, _32f)
#undef NVR_V2_LANCZOS_DEF

}  // namespace ResizeVariant2
