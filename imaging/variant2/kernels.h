// Row kernels and row filters of the processor index 2 resize. Kernels take
// element steps and the core's index and coefficient tables; none of them
// checks anything.
#pragma once

#include <cstdint>

namespace ResizeVariant2 {

using NearestKernel = void (*)(const void* src, void* dst, std::int32_t dstStep, std::int32_t width,
                               std::int32_t height, const std::int32_t* rowIdx,
                               const std::int32_t* colIdx, std::int32_t pixelStride);
// The one-channel kernels ignore pixelStride and channels.
using LinearKernel = void (*)(const void* src, void* dst, std::int32_t srcStep,
                              std::int32_t dstStep, std::int32_t width, std::int32_t height,
                              const std::int32_t* rowIdx, const std::int32_t* colIdx,
                              const void* rowCoef, const void* colCoef, void* buf1, void* buf2,
                              std::int32_t pixelStride, std::int32_t channels);
using CubicKernel = void (*)(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,
                             std::int32_t width, std::int32_t height, const std::int32_t* rowIdx,
                             const std::int32_t* colIdx, const float* rowCoef, const float* colCoef,
                             float* buf1, float* buf2, float* buf3, float* buf4,
                             std::int32_t pixelStride, std::int32_t channels);
using LanczosKernel = void (*)(const void* src, void* dst, std::int32_t srcStep,
                               std::int32_t dstStep, std::int32_t width, std::int32_t height,
                               const std::int32_t* rowIdx, const std::int32_t* colIdx,
                               const float* rowCoef, const float* colCoef, float* buf1, float* buf2,
                               float* buf3, float* buf4, float* buf5, float* buf6,
                               std::int32_t leftMargin, std::int32_t topMargin,
                               std::int32_t availWidth, std::int32_t availHeight,
                               std::int32_t rowStepAtMostOne, std::int32_t pixelStride,
                               std::int32_t channels);

// One slot of a kernel table: exactly one member is set.
struct ResizeKernel {
  NearestKernel nearest;
  LinearKernel linear;
  CubicKernel cubic;
  LanczosKernel lanczos;
};

inline constexpr int kKernelSlots = 27;
// Blocks of three (8u, 16u, 32f): Lanczos multi-channel (0), Lanczos one
// channel (3), cubic (6, 9), linear (12, 15), nearest packed (18), nearest
// one channel (21), nearest four channels (24).
extern const ResizeKernel ResizeKernelTable[kKernelSlots];
// The same kernels ordered nearest, linear, cubic, Lanczos; not referenced.
extern const ResizeKernel ResizeKernelTableByCost[kKernelSlots];
extern const ResizeKernel ResizeKernelTableByCostCopy[kKernelSlots];

#define NVR_V2_NEAREST(name)                                                             \
  void name(const void* src, void* dst, std::int32_t dstStep, std::int32_t width,        \
            std::int32_t height, const std::int32_t* rowIdx, const std::int32_t* colIdx, \
            std::int32_t pixelStride)
NVR_V2_NEAREST(ResizeNearestRows);
NVR_V2_NEAREST(ResizeNearestRows_16u);
NVR_V2_NEAREST(ResizeNearestRows_32f);
NVR_V2_NEAREST(ResizeNearestRowsC1);
NVR_V2_NEAREST(ResizeNearestRowsC1_16u);
NVR_V2_NEAREST(ResizeNearestRowsC1_32f);
NVR_V2_NEAREST(ResizeNearestRowsC4);
NVR_V2_NEAREST(ResizeNearestRowsC4_16u);
NVR_V2_NEAREST(ResizeNearestRowsC4_32f);
#undef NVR_V2_NEAREST

#define NVR_V2_LINEAR(name)                                                                   \
  void name(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,           \
            std::int32_t width, std::int32_t height, const std::int32_t* rowIdx,              \
            const std::int32_t* colIdx, const void* rowCoef, const void* colCoef, void* buf1, \
            void* buf2, std::int32_t pixelStride, std::int32_t channels)
NVR_V2_LINEAR(ResizeLinearRows);
NVR_V2_LINEAR(ResizeLinearRows_16u);
NVR_V2_LINEAR(ResizeLinearRows_32f);
NVR_V2_LINEAR(ResizeLinearRowsC1);
NVR_V2_LINEAR(ResizeLinearRowsC1_16u);
NVR_V2_LINEAR(ResizeLinearRowsC1_32f);
#undef NVR_V2_LINEAR

// Linear row filters. 8u filtered values are samples x 64 (16 bits), 16u
// filtered values are samples; column pairs are (left, right) Q14 weights.
void ResizeLinearRowH1(const std::uint8_t* src, std::int32_t width, const std::int32_t* colIdx,
                       const std::uint16_t* colCoef, std::int16_t* out);
void ResizeLinearRowH4(const std::uint8_t* src, std::int32_t width, const std::int32_t* colIdx,
                       const std::uint16_t* colCoef, std::int16_t* out);
void ResizeLinearRowH3(const std::uint8_t* src, std::int32_t width, std::int32_t pixelStride,
                       const std::int32_t* colIdx, const std::uint16_t* colCoef, std::int16_t* out);
void ResizeLinearBlendV(std::uint8_t* dst, std::int32_t count, std::uint16_t wy,
                        const std::int16_t* upper, const std::int16_t* lower);
void ResizeLinearBlendV3in4(std::uint8_t* dst, std::int32_t width, std::uint16_t wy,
                            const std::int16_t* upper, const std::int16_t* lower);
void ResizeLinearRowH1_16u(const std::uint16_t* src, std::int32_t width, const std::int32_t* colIdx,
                           const std::uint16_t* colCoef, std::uint16_t* out);
void ResizeLinearRowH4_16u(const std::uint16_t* src, std::int32_t width, const std::int32_t* colIdx,
                           const std::uint16_t* colCoef, std::uint16_t* out);
void ResizeLinearRowH3_16u(const std::uint16_t* src, std::int32_t width, std::int32_t pixelStride,
                           const std::int32_t* colIdx, const std::uint16_t* colCoef,
                           std::uint16_t* out);
void ResizeLinearBlendV_16u(std::uint16_t* dst, std::int32_t count, std::uint16_t wy,
                            const std::uint16_t* upper, const std::uint16_t* lower);
void ResizeLinearBlendV3in4_16u(std::uint16_t* dst, std::int32_t width, std::uint16_t wy,
                                const std::uint16_t* upper, const std::uint16_t* lower);
void ResizeLinearRowH1_32f(const float* src, std::int32_t width, const std::int32_t* colIdx,
                           const float* colCoef, float* out);
void ResizeLinearRowH4_32f(const float* src, std::int32_t width, const std::int32_t* colIdx,
                           const float* colCoef, float* out);
void ResizeLinearRowH3_32f(const float* src, std::int32_t width, std::int32_t pixelStride,
                           const std::int32_t* colIdx, const float* colCoef, float* out);
void ResizeLinearBlendV_32f(float* dst, std::int32_t count, float wy, const float* upper,
                            const float* lower);
void ResizeLinearBlendV3in4_32f(float* dst, std::int32_t width, float wy, const float* upper,
                                const float* lower);

#define NVR_V2_CUBIC(name)                                                                       \
  void name(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,              \
            std::int32_t width, std::int32_t height, const std::int32_t* rowIdx,                 \
            const std::int32_t* colIdx, const float* rowCoef, const float* colCoef, float* buf1, \
            float* buf2, float* buf3, float* buf4, std::int32_t pixelStride,                     \
            std::int32_t channels)
NVR_V2_CUBIC(ResizeCubicRows);
NVR_V2_CUBIC(ResizeCubicRows_16u);
NVR_V2_CUBIC(ResizeCubicRows_32f);
NVR_V2_CUBIC(ResizeCubicRowsC1);
NVR_V2_CUBIC(ResizeCubicRowsC1_16u);
NVR_V2_CUBIC(ResizeCubicRowsC1_32f);
#undef NVR_V2_CUBIC

// Cubic row filters; the four-wide (Quad) forms take n, a multiple of 4.
#define NVR_V2_CUBIC_FILTERS(T, sfx)                                                            \
  void ResizeCubicRowH1##sfx(const T* src, std::int32_t width, const std::int32_t* colIdx,      \
                             const float* colCoef, float* out);                                 \
  void ResizeCubicRowH1Quad##sfx(const T* src, std::int32_t n, const std::int32_t* colIdx,      \
                                 const float* colCoef, float* out);                             \
  void ResizeCubicRowH4##sfx(const T* src, std::int32_t width, const std::int32_t* colIdx,      \
                             const float* colCoef, float* out);                                 \
  void ResizeCubicRowH4Quad##sfx(const T* src, std::int32_t n, const std::int32_t* colIdx,      \
                                 const float* colCoef, float* out);                             \
  void ResizeCubicRowH3##sfx(const T* src, std::int32_t width, std::int32_t pixelStride,        \
                             const std::int32_t* colIdx, const float* colCoef, float* out);     \
  void ResizeCubicRowH3Quad##sfx(const T* src, std::int32_t n, std::int32_t pixelStride,        \
                                 const std::int32_t* colIdx, const float* colCoef, float* out); \
  void ResizeCubicBlendV##sfx(T* dst, std::int32_t count, float t, const float* q0,             \
                              const float* q1, const float* q2, const float* q3);               \
  void ResizeCubicBlendVQuad##sfx(T* dst, std::int32_t n, float t, const float* q0,             \
                                  const float* q1, const float* q2, const float* q3);           \
  void ResizeCubicBlendV3in4##sfx(T* dst, std::int32_t width, float t, const float* q0,         \
                                  const float* q1, const float* q2, const float* q3);
NVR_V2_CUBIC_FILTERS(std::uint8_t, )
NVR_V2_CUBIC_FILTERS(std::uint16_t, _16u)
NVR_V2_CUBIC_FILTERS(float, _32f)
#undef NVR_V2_CUBIC_FILTERS
void ResizeCubicBlendV3in4Quad(std::uint8_t* dst, std::int32_t n, float t, const float* q0,
                               const float* q1, const float* q2, const float* q3);
void ResizeCubicBlendV3in4Quad_16u(std::uint16_t* dst, std::int32_t n, float t, const float* q0,
                                   const float* q1, const float* q2, const float* q3);

#define NVR_V2_LANCZOS(name)                                                                     \
  void name(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,              \
            std::int32_t width, std::int32_t height, const std::int32_t* rowIdx,                 \
            const std::int32_t* colIdx, const float* rowCoef, const float* colCoef, float* buf1, \
            float* buf2, float* buf3, float* buf4, float* buf5, float* buf6,                     \
            std::int32_t leftMargin, std::int32_t topMargin, std::int32_t availWidth,            \
            std::int32_t availHeight, std::int32_t rowStepAtMostOne, std::int32_t pixelStride,   \
            std::int32_t channels)
NVR_V2_LANCZOS(ResizeLanczosRows);
NVR_V2_LANCZOS(ResizeLanczosRows_16u);
NVR_V2_LANCZOS(ResizeLanczosRows_32f);
NVR_V2_LANCZOS(ResizeLanczosRowsC1);
NVR_V2_LANCZOS(ResizeLanczosRowsC1_16u);
NVR_V2_LANCZOS(ResizeLanczosRowsC1_32f);
#undef NVR_V2_LANCZOS

#define NVR_V2_LANCZOS_FILTERS(T, sfx)                                                             \
  void ResizeLanczosRowH1##sfx(const T* src, const std::int32_t* colIdx, const float* colCoef,     \
                               float* out, std::int32_t width, std::int32_t leftMargin,            \
                               std::int32_t availWidth);                                           \
  void ResizeLanczosRowH4##sfx(const T* src, const std::int32_t* colIdx, const float* colCoef,     \
                               float* out, std::int32_t width, std::int32_t leftMargin,            \
                               std::int32_t availWidth);                                           \
  void ResizeLanczosRowH3##sfx(const T* src, std::int32_t pixelStride, const std::int32_t* colIdx, \
                               const float* colCoef, float* out, std::int32_t width,               \
                               std::int32_t leftMargin, std::int32_t availWidth);                  \
  void ResizeLanczosBlendV##sfx(T* dst, std::int32_t count, const float* u, const float* r0,       \
                                const float* r1, const float* r2, const float* r3,                 \
                                const float* r4, const float* r5);                                 \
  void ResizeLanczosBlendV3in4##sfx(T* dst, std::int32_t count, const float* u, const float* r0,   \
                                    const float* r1, const float* r2, const float* r3,             \
                                    const float* r4, const float* r5);
NVR_V2_LANCZOS_FILTERS(std::uint8_t, )
NVR_V2_LANCZOS_FILTERS(std::uint16_t, _16u)
NVR_V2_LANCZOS_FILTERS(float, _32f)
#undef NVR_V2_LANCZOS_FILTERS

}  // namespace ResizeVariant2
