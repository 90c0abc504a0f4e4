// Row kernels and column-sum routines of the supersampling resize.
#pragma once

#include <cstdint>

namespace imaging::p4 {

// Kernels: (source start, destination start, source step, destination step
// (bytes), N accumulated columns, W, H, rx, ry, norm, [pixel stride], mode,
// region rows). They read no row at or past `regionRows` and no column at or
// past N. False when the accumulation row could not be obtained (nothing is
// written then).
#define P4_SS_KERNEL(NAME)                                                                     \
  bool NAME(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,            \
            std::int32_t n, std::int32_t w, std::int32_t h, double rx, double ry, double norm, \
            std::int32_t mode, std::int32_t regionRows);
#define P4_SS_KERNEL3(NAME)                                                                    \
  bool NAME(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,            \
            std::int32_t n, std::int32_t w, std::int32_t h, double rx, double ry, double norm, \
            std::int32_t pixelStride, std::int32_t mode, std::int32_t regionRows);
P4_SS_KERNEL(ResizeSuperSampleRowsC1_P4)
P4_SS_KERNEL(ResizeSuperSampleRowsC1_16u_P4)
P4_SS_KERNEL(ResizeSuperSampleRowsC1_32f_P4)
P4_SS_KERNEL(ResizeSuperSampleRowsC4_P4)
P4_SS_KERNEL(ResizeSuperSampleRowsC4_16u_P4)
P4_SS_KERNEL(ResizeSuperSampleRowsC4_32f_P4)
P4_SS_KERNEL3(ResizeSuperSampleRows_P4)
P4_SS_KERNEL3(ResizeSuperSampleRows_16u_P4)
P4_SS_KERNEL3(ResizeSuperSampleRows_32f_P4)
#undef P4_SS_KERNEL
#undef P4_SS_KERNEL3

// Column sums: for n pixels, the sum of each processed element over m rows
// (steps in bytes), written to out (uint32 for 8u and 16u, float for 32f).
void ResizeSuperSampleSumV1_P4(const void* src, std::int32_t step, std::int32_t n, std::int32_t m,
                               void* out);
void ResizeSuperSampleSumV1_16u_P4(const void* src, std::int32_t step, std::int32_t n,
                                   std::int32_t m, void* out);
void ResizeSuperSampleSumV1_32f_P4(const void* src, std::int32_t step, std::int32_t n,
                                   std::int32_t m, void* out);
void ResizeSuperSampleSumV4_P4(const void* src, std::int32_t step, std::int32_t n, std::int32_t m,
                               void* out);
void ResizeSuperSampleSumV4_16u_P4(const void* src, std::int32_t step, std::int32_t n,
                                   std::int32_t m, void* out);
void ResizeSuperSampleSumV4_32f_P4(const void* src, std::int32_t step, std::int32_t n,
                                   std::int32_t m, void* out);
void ResizeSuperSampleSumV3_P4(const void* src, std::int32_t step, std::int32_t n, std::int32_t m,
                               void* out, std::int32_t pixelStride);
void ResizeSuperSampleSumV3_16u_P4(const void* src, std::int32_t step, std::int32_t n,
                                   std::int32_t m, void* out, std::int32_t pixelStride);
void ResizeSuperSampleSumV3_32f_P4(const void* src, std::int32_t step, std::int32_t n,
                                   std::int32_t m, void* out, std::int32_t pixelStride);

}  // namespace imaging::p4
