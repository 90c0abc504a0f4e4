// The processor index 4 variant of the image resize: its entry (slot 4 of
// ResizeVariantTable), the general resize core behind it, the supersampling
// resize and the Lanczos weight table.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/resize.h"

namespace imaging::p4 {

// The entry: interpolation 8 with both factors at most 1.0 goes to
// ResizeSuperSample_P4, everything else to ResizeCore_P4 (8u, three
// channels, packed, shifts 0).
std::int32_t ResizeImage_8u_C3R_P4(const std::uint8_t* src, ImageSize srcSize, std::int32_t srcStep,
                                   ImageRect srcRoi, std::uint8_t* dst, std::int32_t dstStep,
                                   ImageSize dstSize, double xFactor, double yFactor,
                                   std::int32_t interpolation);

// Element types.
enum : std::int32_t { ElementType8u_P4 = 0, ElementType16u_P4 = 1, ElementType32f_P4 = 2 };

// src/dst: packed images, or (planar != 0) arrays of plane pointers. Steps in
// bytes. Layouts: (pixelStride, channels) of (1, 1), (3, 3), (4, 3), (4, 4).
std::int32_t ResizeCore_P4(const void* src, std::int32_t srcWidth, std::int32_t srcHeight,
                           std::int32_t srcStep, std::int32_t roiX, std::int32_t roiY,
                           std::int32_t roiWidth, std::int32_t roiHeight, void* dst,
                           std::int32_t dstStep, std::int32_t dstWidth, std::int32_t dstHeight,
                           double xFactor, double yFactor, double xShift, double yShift,
                           std::int32_t pixelStride, std::int32_t channels,
                           std::int32_t elementType, std::int32_t planar,
                           std::int32_t interpolation);

// Area-averaging reduction. layout: 1 one channel, 4 four channels, other
// values three channels at pixelStride (3 or 4); planar: 3 planes when
// layout is 3, else 4. factorReading 1: factors are destination/source
// sizes; 0: factors are the source/destination ratios themselves.
std::int32_t ResizeSuperSample_P4(const void* src, std::int32_t srcWidth, std::int32_t srcHeight,
                                  std::int32_t srcStep, std::int32_t roiX, std::int32_t roiY,
                                  std::int32_t roiWidth, std::int32_t roiHeight, void* dst,
                                  std::int32_t dstStep, std::int32_t dstWidth,
                                  std::int32_t dstHeight, double xFactor, double yFactor,
                                  std::int32_t pixelStride, std::int32_t layout,
                                  std::int32_t elementType, std::int32_t planar,
                                  std::int32_t factorReading);

// L(n / 100) for n = 0..300, L(x) = 3 sin(pi x) sin(pi x / 3) / (pi^2 x^2),
// then zeros, so an interpolation between entries 300 and 301 reads 0.
inline constexpr int kLanczosWeightTableSize = 305;
extern const std::array<float, kLanczosWeightTableSize> LanczosWeightTable;

// Six weights per fraction (source indexes i - 2 .. i + 3), fraction after
// fraction; out must be 16-byte aligned.
void ResizeLanczosWeights_P4(const float* fractions, std::int32_t count, float* out,
                             const float* table);

}  // namespace imaging::p4
