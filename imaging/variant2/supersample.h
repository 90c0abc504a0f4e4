// Supersampling kernels and row accumulators of the processor index 2
// resize. Steps are in bytes. Besides the derived values of the driver the
// kernels take the clipped region height (sourceRows) and read no row below
// it.
#pragma once

#include <cstdint>

namespace ResizeVariant2 {

#define NVR_V2_SS_KERNEL(name, T)                                                      \
  void name(const T* src, T* dst, std::int32_t srcStep, std::int32_t dstStep,          \
            std::int32_t sourceColumns, std::int32_t dstWidth, std::int32_t dstHeight, \
            double xScale, double yScale, double areaNorm, std::int32_t scaleMode,     \
            std::int32_t sourceRows)
#define NVR_V2_SS_KERNEL_STRIDE(name, T)                                               \
  void name(const T* src, T* dst, std::int32_t srcStep, std::int32_t dstStep,          \
            std::int32_t sourceColumns, std::int32_t dstWidth, std::int32_t dstHeight, \
            double xScale, double yScale, double areaNorm, std::int32_t pixelStride,   \
            std::int32_t scaleMode, std::int32_t sourceRows)
NVR_V2_SS_KERNEL(ResizeSuperSampleRowsC1, std::uint8_t);
NVR_V2_SS_KERNEL(ResizeSuperSampleRowsC1_16u, std::uint16_t);
NVR_V2_SS_KERNEL(ResizeSuperSampleRowsC1_32f, float);
NVR_V2_SS_KERNEL(ResizeSuperSampleRowsC4, std::uint8_t);
NVR_V2_SS_KERNEL(ResizeSuperSampleRowsC4_16u, std::uint16_t);
NVR_V2_SS_KERNEL(ResizeSuperSampleRowsC4_32f, float);
NVR_V2_SS_KERNEL_STRIDE(ResizeSuperSampleRows, std::uint8_t);
NVR_V2_SS_KERNEL_STRIDE(ResizeSuperSampleRows_16u, std::uint16_t);
NVR_V2_SS_KERNEL_STRIDE(ResizeSuperSampleRows_32f, float);
#undef NVR_V2_SS_KERNEL
#undef NVR_V2_SS_KERNEL_STRIDE

// Row accumulators: add `rows` rows of the source into the buffer (entry by
// entry, rows in order); nothing for a row or column count of 0 or less.
void ResizeSuperSampleAccumulateRowC1(const std::uint8_t* src, std::int32_t srcStep,
                                      std::int32_t columns, std::int32_t rows, std::uint32_t* buf);
void ResizeSuperSampleAccumulateRowC1_16u(const std::uint16_t* src, std::int32_t srcStep,
                                          std::int32_t columns, std::int32_t rows,
                                          std::uint32_t* buf);
void ResizeSuperSampleAccumulateRowC1_32f(const float* src, std::int32_t srcStep,
                                          std::int32_t columns, std::int32_t rows, float* buf);
void ResizeSuperSampleAccumulateRowC4(const std::uint8_t* src, std::int32_t srcStep,
                                      std::int32_t pixels, std::int32_t rows, std::uint32_t* buf);
void ResizeSuperSampleAccumulateRowC4_16u(const std::uint16_t* src, std::int32_t srcStep,
                                          std::int32_t pixels, std::int32_t rows,
                                          std::uint32_t* buf);
void ResizeSuperSampleAccumulateRowC4_32f(const float* src, std::int32_t srcStep,
                                          std::int32_t pixels, std::int32_t rows, float* buf);
// Channels 0 to 2 of pixels `pixelStride` samples apart; returns the rows
// added.
std::int32_t ResizeSuperSampleAccumulateRow(const std::uint8_t* src, std::int32_t srcStep,
                                            std::int32_t pixels, std::int32_t rows,
                                            std::uint32_t* buf, std::int32_t pixelStride);
std::int32_t ResizeSuperSampleAccumulateRow_16u(const std::uint16_t* src, std::int32_t srcStep,
                                                std::int32_t pixels, std::int32_t rows,
                                                std::uint32_t* buf, std::int32_t pixelStride);
std::int32_t ResizeSuperSampleAccumulateRow_32f(const float* src, std::int32_t srcStep,
                                                std::int32_t pixels, std::int32_t rows, float* buf,
                                                std::int32_t pixelStride);

}  // namespace ResizeVariant2
