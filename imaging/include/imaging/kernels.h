// Kernel drivers of the resize core and the passes they are made of. The
// core builds every position-dependent table; the drivers only walk them.
#pragma once

#include <cstdint>

namespace imaging {

// Steps are in elements; offsets are element offsets from the source at the
// region's origin.
using NearestDriver = void (*)(const void* src, void* dst, std::int32_t dstStep, std::int32_t n,
                               std::int32_t m, const std::int32_t* rowOffsets,
                               const std::int32_t* colOffsets, std::int32_t pixelStride);
using LinearDriver = void (*)(const void* src, void* dst, std::int32_t srcStep,
                              std::int32_t dstStep, std::int32_t n, std::int32_t m,
                              const std::int32_t* rowOffsets, const std::int32_t* colOffsets,
                              const void* rowWeights, const void* colWeights, void* rowBuffer1,
                              void* rowBuffer2, std::int32_t pixelStride, std::int32_t channels);
using CubicDriver = void (*)(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,
                             std::int32_t n, std::int32_t m, const std::int32_t* rowOffsets,
                             const std::int32_t* colOffsets, const float* rowWeights,
                             const float* colWeights, float* rowBuffer1, float* rowBuffer2,
                             float* rowBuffer3, float* rowBuffer4, std::int32_t pixelStride,
                             std::int32_t channels);
// rowBuffers: six buffers. availWidth / availHeight: source columns (rows)
// from the region's first column (row) to the image's far edge.
using LanczosDriver = void (*)(const void* src, void* dst, std::int32_t srcStep,
                               std::int32_t dstStep, std::int32_t n, std::int32_t m,
                               const std::int32_t* rowOffsets, const std::int32_t* colOffsets,
                               const float* rowCoefficients, const float* colCoefficients,
                               float* const* rowBuffers, std::int32_t roiX, std::int32_t roiY,
                               std::int32_t availWidth, std::int32_t availHeight,
                               std::int32_t rowStepFlag, std::int32_t pixelStride,
                               std::int32_t channels);

// One slot of the kernel table: exactly one member is set.
struct ResizeKernel {
  NearestDriver nearest;
  LinearDriver linear;
  CubicDriver cubic;
  LanczosDriver lanczos;
};

// Slots: interpolation base (Lanczos 0, cubic 6, linear 12, nearest 18) +
// data type, +3 for one channel or planar data; four-channel nearest at 24.
inline constexpr int kResizeKernelCount = 27;
extern const ResizeKernel ResizeKernelTable[kResizeKernelCount];

// Linear vertical pass for 8-bit data: Q14 row weight w of the bottom row,
// top and bottom rows with 6 fraction bits.
void ResizeLinearBlendV8u(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                          const std::uint16_t* top, const std::uint16_t* bottom);
// The same pass straight from 8-bit rows, as a 1:1 horizontal axis leaves
// them: the bytes of ResizeLinearBlendV8u over the rows a << 6.
void ResizeLinearBlendV8uBytes(std::uint8_t* dst, std::int32_t count, std::int32_t w,
                               const std::uint8_t* top, const std::uint8_t* bottom);

// Cubic vertical passes: t is the position relative to tap 0 of the four
// filtered rows q0..q3 (taps -1, 0, 1, 2).
void ResizeCubicBlendV8u(std::uint8_t* dst, std::int32_t count, float t, const float* q0,
                         const float* q1, const float* q2, const float* q3);
void ResizeCubicBlendV32f(float* dst, std::int32_t count, float t, const float* q0, const float* q1,
                          const float* q2, const float* q3);

// The Lanczos kernel table: 301 values of L(j / 100), L(x) = sinc(x) sinc(x / 3).
inline constexpr int kLanczosTableSize = 301;
const float* LanczosKernelTable();

// Six coefficients per fraction (source offsets -2 .. +3).
void LanczosWeights(const float* fractions, std::int32_t count, float* coefficients);

// The supersampling row kernels (one image, or one plane, each): source at
// the region's origin, destination, steps in bytes, accumulated width a,
// destination width n and height m, spans sx and sy, normalisation q,
// [pixel stride,] span kind and the number of rows in the clipped region.
// Each returns false when its accumulator row could not be allocated.
namespace detail {
#define NVR_SUPERSAMPLE_KERNEL_DECL(name, ...)                                               \
  bool name(const std::uint8_t* src, std::uint8_t* dst, std::int32_t srcStep,                \
            std::int32_t dstStep, std::int32_t a, std::int32_t n, std::int32_t m, double sx, \
            double sy, double q, __VA_ARGS__ std::int32_t spanKind, std::int32_t regionRows)
NVR_SUPERSAMPLE_KERNEL_DECL(SuperSampleRows8uC1, );
NVR_SUPERSAMPLE_KERNEL_DECL(SuperSampleRows8uC3, std::int32_t pixelStride, );
NVR_SUPERSAMPLE_KERNEL_DECL(SuperSampleRows8uC4, );
NVR_SUPERSAMPLE_KERNEL_DECL(SuperSampleRows16uC1, );
NVR_SUPERSAMPLE_KERNEL_DECL(SuperSampleRows16uC3, std::int32_t pixelStride, );
NVR_SUPERSAMPLE_KERNEL_DECL(SuperSampleRows16uC4, );
NVR_SUPERSAMPLE_KERNEL_DECL(SuperSampleRows32fC1, );
NVR_SUPERSAMPLE_KERNEL_DECL(SuperSampleRows32fC3, std::int32_t pixelStride, );
NVR_SUPERSAMPLE_KERNEL_DECL(SuperSampleRows32fC4, );
#undef NVR_SUPERSAMPLE_KERNEL_DECL
}  // namespace detail

}  // namespace imaging
