// The processor index 3 variant of the image scaling library: a complete
// resize of its own whose row filters use 128-bit vectors of packed 16-bit
// integers and single-precision floats (SSE and SSE2).
#pragma once

#include <cstdint>

#include "imaging/resize.h"

namespace ResizeVariant3 {

// The variant's entry, in the shape of imaging::ResizeFn: supersampling
// (interpolation 8 with both factors at most 1) goes to ResizeSuperSample,
// everything else to ResizeCore, for 8-bit packed three-channel pixels.
std::int32_t ResizeImage_8u_C3R(const std::uint8_t* src, imaging::ImageSize srcSize,
                                std::int32_t srcStep, imaging::ImageRect srcRoi, std::uint8_t* dst,
                                std::int32_t dstStep, imaging::ImageSize dstSize, double xFactor,
                                double yFactor, std::int32_t interpolation);

}  // namespace ResizeVariant3
