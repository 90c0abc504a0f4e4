// The general resize behind the processor variants: every data type
// (8u, 16u, 32f), one to four channels, packed or planar, factors as
// magnifications or as source steps.
#pragma once

#include <cstdint>

namespace imaging {

enum DataType : std::int32_t { DataType8u = 0, DataType16u = 1, DataType32f = 2 };

// Factor modes: magnifications (destination pixels per source pixel) or
// source steps (source pixels per destination pixel).
enum FactorMode : std::int32_t { FactorIsStep = 0, FactorIsMagnification = 1 };

// Nearest, linear, cubic and Lanczos resize. For planar data src and dst are
// arrays of plane addresses (three planes for channel count 3, four
// otherwise). Returns a resize status.
std::int32_t ResizeCore(const void* src, std::int32_t srcWidth, std::int32_t srcHeight,
                        std::int32_t srcStep, std::int32_t roiX, std::int32_t roiY,
                        std::int32_t roiWidth, std::int32_t roiHeight, void* dst,
                        std::int32_t dstStep, std::int32_t dstWidth, std::int32_t dstHeight,
                        double xFactor, double yFactor, double xShift, double yShift,
                        std::int32_t pixelStride, std::int32_t channels, std::int32_t dataType,
                        std::int32_t planar, std::int32_t interpolation, std::int32_t factorMode);

// Area-averaging reduction (both spans at least one source pixel).
std::int32_t ResizeSuperSample(const void* src, std::int32_t srcWidth, std::int32_t srcHeight,
                               std::int32_t srcStep, std::int32_t roiX, std::int32_t roiY,
                               std::int32_t roiWidth, std::int32_t roiHeight, void* dst,
                               std::int32_t dstStep, std::int32_t dstWidth, std::int32_t dstHeight,
                               double xFactor, double yFactor, std::int32_t pixelStride,
                               std::int32_t channels, std::int32_t dataType, std::int32_t planar,
                               std::int32_t factorMode);

// The 8-bit three-channel nearest and linear paths have SSE2 versions that
// give the same bytes as the plain code. They are on by default where the
// processor has SSE2; turning them off selects the plain code (tests compare
// the two, benchmarks measure both). Returns the previous setting.
bool SetVectorPaths(bool enabled);
bool VectorPathsEnabled();

}  // namespace imaging
