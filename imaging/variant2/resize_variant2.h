// The processor index 2 resize: a complete resize of its own (entry, core,
// kernel table, row filters, supersampling and work buffers) filtering rows
// with single-precision vectors, plain integer code and the x87 unit.
#pragma once

#include <cstdint>

#include "imaging/resize.h"

namespace ResizeVariant2 {

// The entry of ResizeVariantTable at index 2: packed 8-bit three-channel
// pixels; interpolation 8 with both factors at most 1 supersamples, the rest
// goes to the core. Returns a resize status.
std::int32_t ResizeImage_8u_C3R(const std::uint8_t* src, imaging::ImageSize srcSize,
                                std::int32_t srcStep, imaging::ImageRect srcRoi, std::uint8_t* dst,
                                std::int32_t dstStep, imaging::ImageSize dstSize, double xFactor,
                                double yFactor, std::int32_t interpolation);

// Nearest, linear, cubic and Lanczos resize of 8u (0), 16u (1) or 32f (2)
// samples, one channel, packed pixels (pixelStride samples apart) or planes
// (src and dst then point at arrays of plane addresses). Steps in bytes.
// clipToFactors set: the factors are destination/source ratios; clear:
// they are source steps per destination pixel.
std::int32_t ResizeCore(const void* src, std::int32_t srcWidth, std::int32_t srcHeight,
                        std::int32_t srcStep, std::int32_t roiX, std::int32_t roiY,
                        std::int32_t roiWidth, std::int32_t roiHeight, void* dst,
                        std::int32_t dstStep, std::int32_t dstWidth, std::int32_t dstHeight,
                        double xFactor, double yFactor, double xShift, double yShift,
                        std::int32_t pixelStride, std::int32_t channels, std::int32_t dataType,
                        std::int32_t planar, std::int32_t interpolation,
                        std::int32_t clipToFactors);

// Area-averaging reduction with the same image arguments as the core.
std::int32_t ResizeSuperSample(const void* src, std::int32_t srcWidth, std::int32_t srcHeight,
                               std::int32_t srcStep, std::int32_t roiX, std::int32_t roiY,
                               std::int32_t roiWidth, std::int32_t roiHeight, void* dst,
                               std::int32_t dstStep, std::int32_t dstWidth, std::int32_t dstHeight,
                               double xFactor, double yFactor, std::int32_t pixelStride,
                               std::int32_t channels, std::int32_t dataType, std::int32_t planar,
                               std::int32_t clipToFactors);

// Six Lanczos tap weights per fraction (output 6 x n floats, any float
// alignment). The table argument is not read: LanczosWindowTable always is.
void LanczosTapWeights(const float* fractions, std::int32_t n, float* out, const float* table);

}  // namespace ResizeVariant2
