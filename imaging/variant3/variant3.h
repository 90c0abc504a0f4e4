// Internals of the processor index 3 variant: the general resize, its kernel
// table, the row kernels and their row filters, and the supersampling path.
// Kernels receive steps in elements of their sample type; supersampling
// kernels receive them in bytes.
#pragma once

#include <cstdint>

#include "variant3/lanczos_window_table.h"
#include "variant3/resize_variant3.h"
#include "variant3/work_buffer.h"

namespace ResizeVariant3 {

using std::int16_t;
using std::int32_t;
using std::uint16_t;
using std::uint32_t;
using std::uint8_t;

// Interpolation codes and sample type codes of the core.
inline constexpr int kNearest = 1, kLinear = 2, kCubic = 4, kSuperSample = 8, kLanczos = 16;
inline constexpr int kType8u = 0, kType16u = 1, kType32f = 2;

// Status codes.
inline constexpr int32_t kStatusOk = 0, kStatusNullPointer = -8, kStatusBadSize = -6,
                         kStatusBadStep = -14, kStatusBadFactor = -23,
                         kStatusBadInterpolation = -22, kStatusNoMemory = -9,
                         kStatusRoiOutside = 29;

// src and dst are the pixels for packed data, or arrays of plane pointers
// (3 planes for a channel count of 3, else 4) when planar is non-zero.
int32_t ResizeCore(const void* src, int srcWidth, int srcHeight, int srcStep, int roiX, int roiY,
                   int roiWidth, int roiHeight, void* dst, int dstStep, int dstWidth,
                   int dstHeight, double xFactor, double yFactor, double xShift, double yShift,
                   int pixelStride, int channels, int dataType, int planar, int interpolation,
                   int clipToFactors);

// Six Lanczos tap weights per fraction; out is 16-byte aligned.
void LanczosTapWeights(const float* fractions, int n, float* out, const float* window);

// Kernel shapes.
using NearestKernel = void (*)(const void* src, void* dst, int dstStep, int width, int height,
                               const int32_t* rowIndex, const int32_t* columnIndex,
                               int pixelStride);
using LinearKernel = void (*)(const void* src, void* dst, int srcStep, int dstStep, int width,
                              int height, const int32_t* rowIndex, const int32_t* columnIndex,
                              const void* rowCoef, const void* columnCoef, void* buffer1,
                              void* buffer2, int pixelStride, int channels);
using CubicKernel = void (*)(const void* src, void* dst, int srcStep, int dstStep, int width,
                             int height, const int32_t* rowIndex, const int32_t* columnIndex,
                             const float* rowCoef, const float* columnCoef, float* buffer1,
                             float* buffer2, float* buffer3, float* buffer4, int pixelStride,
                             int channels);
using LanczosKernel = void (*)(const void* src, void* dst, int srcStep, int dstStep, int width,
                               int height, const int32_t* rowIndex, const int32_t* columnIndex,
                               const float* rowCoef, const float* columnCoef, float* buffer1,
                               float* buffer2, float* buffer3, float* buffer4, float* buffer5,
                               float* buffer6, int leftMargin, int topMargin, int availableWidth,
                               int availableHeight, int rowStepAtMostOne, int pixelStride,
                               int channels);

// One slot of a kernel table: exactly one of the four is set.
struct ResizeKernel {
  NearestKernel nearest = nullptr;
  LinearKernel linear = nullptr;
  CubicKernel cubic = nullptr;
  LanczosKernel lanczos = nullptr;
};

inline constexpr int kKernelCount = 27;
// Blocks of three (8u, 16u, 32f): Lanczos multi-channel, Lanczos one
// channel, cubic multi, cubic one, linear multi, linear one, nearest packed,
// nearest one channel, nearest four channels.
extern const ResizeKernel ResizeKernelTable[kKernelCount];
// The same kernels with the blocks in the order nearest packed, nearest one,
// nearest four, linear multi, linear one, cubic multi, cubic one, Lanczos
// multi, Lanczos one.
extern const ResizeKernel ResizeKernelTableByMode[kKernelCount];
extern const ResizeKernel ResizeKernelTableByModeAlt[kKernelCount];

#define V3_NEAREST_KERNEL(name)                                                            \
  void name(const void* src, void* dst, int dstStep, int width, int height,               \
            const int32_t* rowIndex, const int32_t* columnIndex, int pixelStride)
V3_NEAREST_KERNEL(ResizeNearestRows);
V3_NEAREST_KERNEL(ResizeNearestRows_16u);
V3_NEAREST_KERNEL(ResizeNearestRows_32f);
V3_NEAREST_KERNEL(ResizeNearestRowsC1);
V3_NEAREST_KERNEL(ResizeNearestRowsC1_16u);
V3_NEAREST_KERNEL(ResizeNearestRowsC1_32f);
V3_NEAREST_KERNEL(ResizeNearestRowsC4);
V3_NEAREST_KERNEL(ResizeNearestRowsC4_16u);
V3_NEAREST_KERNEL(ResizeNearestRowsC4_32f);
#undef V3_NEAREST_KERNEL

#define V3_LINEAR_KERNEL(name)                                                             \
  void name(const void* src, void* dst, int srcStep, int dstStep, int width, int height,  \
            const int32_t* rowIndex, const int32_t* columnIndex, const void* rowCoef,     \
            const void* columnCoef, void* buffer1, void* buffer2, int pixelStride,        \
            int channels)
V3_LINEAR_KERNEL(ResizeLinearRows);
V3_LINEAR_KERNEL(ResizeLinearRows_16u);
V3_LINEAR_KERNEL(ResizeLinearRows_32f);
V3_LINEAR_KERNEL(ResizeLinearRowsC1);
V3_LINEAR_KERNEL(ResizeLinearRowsC1_16u);
V3_LINEAR_KERNEL(ResizeLinearRowsC1_32f);
#undef V3_LINEAR_KERNEL

// Linear row filters. 8u filtered rows hold samples x 64; the column table
// holds (left, right) Q14 weight pairs for 8u and 16u, fractions for 32f.
void ResizeLinearRowH1(const uint8_t* src, int width, const int32_t* columnIndex,
                       const int16_t* columnCoef, int16_t* out);
void ResizeLinearRowH4(const uint8_t* src, int width, const int32_t* columnIndex,
                       const int16_t* columnCoef, int16_t* out);
void ResizeLinearRowH3(const uint8_t* src, int width, int pixelStride, const int32_t* columnIndex,
                       const int16_t* columnCoef, int16_t* out);
void ResizeLinearRowH1_16u(const uint16_t* src, int width, const int32_t* columnIndex,
                           const int16_t* columnCoef, uint16_t* out);
void ResizeLinearRowH4_16u(const uint16_t* src, int width, const int32_t* columnIndex,
                           const int16_t* columnCoef, uint16_t* out);
void ResizeLinearRowH3_16u(const uint16_t* src, int width, int pixelStride,
                           const int32_t* columnIndex, const int16_t* columnCoef, uint16_t* out);
void ResizeLinearRowH1_32f(const float* src, int width, const int32_t* columnIndex,
                           const float* columnCoef, float* out);
void ResizeLinearRowH4_32f(const float* src, int width, const int32_t* columnIndex,
                           const float* columnCoef, float* out);
void ResizeLinearRowH3_32f(const float* src, int width, int pixelStride,
                           const int32_t* columnIndex, const float* columnCoef, float* out);
void ResizeLinearBlendV(uint8_t* dst, int count, int rowWeight, const int16_t* upper,
                        const int16_t* lower);
void ResizeLinearBlendV3in4(uint8_t* dst, int count, int rowWeight, const int16_t* upper,
                            const int16_t* lower);
void ResizeLinearBlendV_16u(uint16_t* dst, int count, int rowWeight, const uint16_t* upper,
                            const uint16_t* lower);
void ResizeLinearBlendV3in4_16u(uint16_t* dst, int count, int rowWeight, const uint16_t* upper,
                                const uint16_t* lower);
void ResizeLinearBlendV_32f(float* dst, int count, float rowWeight, const float* upper,
                            const float* lower);
void ResizeLinearBlendV3in4_32f(float* dst, int count, float rowWeight, const float* upper,
                                const float* lower);

#define V3_CUBIC_KERNEL(name)                                                              \
  void name(const void* src, void* dst, int srcStep, int dstStep, int width, int height,  \
            const int32_t* rowIndex, const int32_t* columnIndex, const float* rowCoef,    \
            const float* columnCoef, float* buffer1, float* buffer2, float* buffer3,      \
            float* buffer4, int pixelStride, int channels)
V3_CUBIC_KERNEL(ResizeCubicRows);
V3_CUBIC_KERNEL(ResizeCubicRows_16u);
V3_CUBIC_KERNEL(ResizeCubicRows_32f);
V3_CUBIC_KERNEL(ResizeCubicRowsC1);
V3_CUBIC_KERNEL(ResizeCubicRowsC1_16u);
V3_CUBIC_KERNEL(ResizeCubicRowsC1_32f);
#undef V3_CUBIC_KERNEL

// Cubic row filters: horizontal passes into float rows, vertical passes of
// four float rows (x-1, x0, x1, x2) into samples.
#define V3_CUBIC_FILTERS(T, sfx)                                                           \
  void ResizeCubicRowH1##sfx(const T* src, int width, const int32_t* columnIndex,          \
                             const float* columnCoef, float* out);                         \
  void ResizeCubicRowH1Quad##sfx(const T* src, int n, const int32_t* columnIndex,          \
                                 const float* columnCoef, float* out);                     \
  void ResizeCubicRowH4##sfx(const T* src, int width, const int32_t* columnIndex,          \
                             const float* columnCoef, float* out);                         \
  void ResizeCubicRowH3##sfx(const T* src, int width, int pixelStride,                     \
                             const int32_t* columnIndex, const float* columnCoef,          \
                             float* out);                                                  \
  void ResizeCubicBlendV##sfx(T* dst, int count, float t, const float* q0, const float* q1, \
                              const float* q2, const float* q3);                           \
  void ResizeCubicBlendVQuad##sfx(T* dst, int n, float t, const float* q0, const float* q1, \
                                  const float* q2, const float* q3);                       \
  void ResizeCubicBlendV3in4##sfx(T* dst, int width, float t, const float* q0,             \
                                  const float* q1, const float* q2, const float* q3);
V3_CUBIC_FILTERS(uint8_t, )
V3_CUBIC_FILTERS(uint16_t, _16u)
V3_CUBIC_FILTERS(float, _32f)
#undef V3_CUBIC_FILTERS
void ResizeCubicBlendV3in4Quad(uint8_t* dst, int n, float t, const float* q0, const float* q1,
                               const float* q2, const float* q3);
void ResizeCubicBlendV3in4Quad_16u(uint16_t* dst, int n, float t, const float* q0,
                                   const float* q1, const float* q2, const float* q3);

#define V3_LANCZOS_KERNEL(name)                                                            \
  void name(const void* src, void* dst, int srcStep, int dstStep, int width, int height,  \
            const int32_t* rowIndex, const int32_t* columnIndex, const float* rowCoef,    \
            const float* columnCoef, float* buffer1, float* buffer2, float* buffer3,      \
            float* buffer4, float* buffer5, float* buffer6, int leftMargin, int topMargin, \
            int availableWidth, int availableHeight, int rowStepAtMostOne, int pixelStride, \
            int channels)
V3_LANCZOS_KERNEL(ResizeLanczosRows);
V3_LANCZOS_KERNEL(ResizeLanczosRows_16u);
V3_LANCZOS_KERNEL(ResizeLanczosRows_32f);
V3_LANCZOS_KERNEL(ResizeLanczosRowsC1);
V3_LANCZOS_KERNEL(ResizeLanczosRowsC1_16u);
V3_LANCZOS_KERNEL(ResizeLanczosRowsC1_32f);
#undef V3_LANCZOS_KERNEL

// Lanczos row filters: six-tap horizontal passes into float rows and
// six-row vertical combinations into samples.
#define V3_LANCZOS_FILTERS(T, sfx)                                                         \
  void ResizeLanczosRowH1##sfx(const T* src, const int32_t* columnIndex,                   \
                               const float* columnCoef, float* out, int width,             \
                               int leftMargin, int availableWidth);                        \
  void ResizeLanczosRowH4##sfx(const T* src, const int32_t* columnIndex,                   \
                               const float* columnCoef, float* out, int width,             \
                               int leftMargin, int availableWidth);                        \
  void ResizeLanczosRowH3##sfx(const T* src, int pixelStride, const int32_t* columnIndex,  \
                               const float* columnCoef, float* out, int width,             \
                               int leftMargin, int availableWidth);                        \
  void ResizeLanczosBlendV##sfx(T* dst, int count, const float* weights, const float* r0,  \
                                const float* r1, const float* r2, const float* r3,         \
                                const float* r4, const float* r5);                         \
  void ResizeLanczosBlendV3in4##sfx(T* dst, int count, const float* weights,               \
                                    const float* r0, const float* r1, const float* r2,     \
                                    const float* r3, const float* r4, const float* r5);
V3_LANCZOS_FILTERS(uint8_t, )
V3_LANCZOS_FILTERS(uint16_t, _16u)
V3_LANCZOS_FILTERS(float, _32f)
#undef V3_LANCZOS_FILTERS

// Supersampling. The driver's src and dst are planes arrays for planar
// data. Kernels take steps in bytes; sourceRows (the clipped region height)
// bounds the rows that they read.
int32_t ResizeSuperSample(const void* src, int srcWidth, int srcHeight, int srcStep, int roiX,
                          int roiY, int roiWidth, int roiHeight, void* dst, int dstStep,
                          int dstWidth, int dstHeight, double xFactor, double yFactor,
                          int pixelStride, int channels, int dataType, int planar,
                          int clipToFactors);

// Each returns false only when its row buffer could not be obtained.
#define V3_SS_KERNEL(T, name, ...)                                                         \
  bool name(const T* src, T* dst, int srcStep, int dstStep, int sourceColumns, int width, \
            int height, double xScale, double yScale, double areaNorm, __VA_ARGS__          \
            int scaleMode, int sourceRows)
V3_SS_KERNEL(uint8_t, ResizeSuperSampleRowsC1, );
V3_SS_KERNEL(uint16_t, ResizeSuperSampleRowsC1_16u, );
V3_SS_KERNEL(float, ResizeSuperSampleRowsC1_32f, );
V3_SS_KERNEL(uint8_t, ResizeSuperSampleRowsC4, );
V3_SS_KERNEL(uint16_t, ResizeSuperSampleRowsC4_16u, );
V3_SS_KERNEL(float, ResizeSuperSampleRowsC4_32f, );
V3_SS_KERNEL(uint8_t, ResizeSuperSampleRows, int pixelStride, );
V3_SS_KERNEL(uint16_t, ResizeSuperSampleRows_16u, int pixelStride, );
V3_SS_KERNEL(float, ResizeSuperSampleRows_32f, int pixelStride, );
#undef V3_SS_KERNEL

// Row accumulators of whole scales: column (or pixel channel) sums of
// `rows` consecutive rows, overwriting the buffer's entries.
void ResizeSuperSampleAccumulateRowC1(const uint8_t* src, int srcStep, int columns, int rows,
                                      uint32_t* buffer);
void ResizeSuperSampleAccumulateRowC1_16u(const uint16_t* src, int srcStep, int columns, int rows,
                                          uint32_t* buffer);
void ResizeSuperSampleAccumulateRowC1_32f(const float* src, int srcStep, int columns, int rows,
                                          float* buffer);
void ResizeSuperSampleAccumulateRowC4(const uint8_t* src, int srcStep, int pixels, int rows,
                                      uint32_t* buffer);
void ResizeSuperSampleAccumulateRowC4_16u(const uint16_t* src, int srcStep, int pixels, int rows,
                                          uint32_t* buffer);
void ResizeSuperSampleAccumulateRowC4_32f(const float* src, int srcStep, int pixels, int rows,
                                          float* buffer);
void ResizeSuperSampleAccumulateRow(const uint8_t* src, int srcStep, int pixels, int rows,
                                    uint32_t* buffer, int pixelStride);
void ResizeSuperSampleAccumulateRow_16u(const uint16_t* src, int srcStep, int pixels, int rows,
                                        uint32_t* buffer, int pixelStride);
void ResizeSuperSampleAccumulateRow_32f(const float* src, int srcStep, int pixels, int rows,
                                        float* buffer, int pixelStride);

// Truncation toward zero to a 32-bit int as the processor's truncating
// conversion does it: values outside the range (and NaN) give INT32_MIN.
int32_t TruncToInt32(double v);

}  // namespace ResizeVariant3
