// Row kernels of the processor index 4 resize and the passes they are made
// of. The core (resize_p4.h) builds every position and weight table; a
// kernel only walks them. Steps and offsets count elements of the kernel's
// type; row buffers and tables come 32-byte aligned from the core.
#pragma once

#include <cstdint>
#include <type_traits>

namespace imaging::p4 {

using NearestKernel_P4 = void (*)(const void* src, void* dst, std::int32_t dstStep,
                                  std::int32_t width, std::int32_t height,
                                  const std::int32_t* rowOfs, const std::int32_t* colOfs,
                                  std::int32_t pixelStride);
using LinearKernel_P4 = void (*)(const void* src, void* dst, std::int32_t srcStep,
                                 std::int32_t dstStep, std::int32_t width, std::int32_t height,
                                 const std::int32_t* rowOfs, const std::int32_t* colOfs,
                                 const void* rowWeight, const void* colWeight, void* buffer0,
                                 void* buffer1, std::int32_t pixelStride, std::int32_t channels);
using CubicKernel_P4 = void (*)(const void* src, void* dst, std::int32_t srcStep,
                                std::int32_t dstStep, std::int32_t width, std::int32_t height,
                                const std::int32_t* rowOfs, const std::int32_t* colOfs,
                                const float* rowFrac, const float* colFrac, float* buffer0,
                                float* buffer1, float* buffer2, float* buffer3,
                                std::int32_t pixelStride, std::int32_t channels);
using LanczosKernel_P4 = void (*)(const void* src, void* dst, std::int32_t srcStep,
                                  std::int32_t dstStep, std::int32_t width, std::int32_t height,
                                  const std::int32_t* rowOfs, const std::int32_t* colOfs,
                                  const float* rowWeights, const float* colWeights, float* buffer0,
                                  float* buffer1, float* buffer2, float* buffer3, float* buffer4,
                                  float* buffer5, std::int32_t regionX, std::int32_t regionY,
                                  std::int32_t roomX, std::int32_t roomY, std::int32_t enlarging,
                                  std::int32_t pixelStride, std::int32_t channels);

// One slot of the kernel table; exactly one member is set.
struct ResizeKernelSlot_P4 {
  NearestKernel_P4 nearest;
  LinearKernel_P4 linear;
  CubicKernel_P4 cubic;
  LanczosKernel_P4 lanczos;
};

// Slots: group start + element type (0 8u, 1 16u, 2 32f). Groups: 0 Lanczos
// multi-channel, 3 Lanczos one channel, 6/9 cubic, 12/15 linear, 18 nearest
// three channels, 21 nearest one channel, 24 nearest four channels.
inline constexpr int kResizeKernelCount_P4 = 27;
extern const ResizeKernelSlot_P4 ResizeKernelTable_P4[kResizeKernelCount_P4];

// Element-dependent types: linear row buffers and weights.
template <class T>
using LinearBuf_P4 = std::conditional_t<
    std::is_same_v<T, float>, float,
    std::conditional_t<std::is_same_v<T, std::uint8_t>, std::int16_t, std::uint16_t>>;
template <class T>
using LinearWeight_P4 = std::conditional_t<std::is_same_v<T, float>, float, std::int16_t>;

// ---- nearest neighbour: copies 1, 3 (at the pixel stride) or 4 elements.
template <class T, int kCopy>
void NearestRows_P4(const void* src, void* dst, std::int32_t dstStep, std::int32_t width,
                    std::int32_t height, const std::int32_t* rowOfs, const std::int32_t* colOfs,
                    std::int32_t pixelStride);

// ---- linear
template <class T>
void LinearRowH1_P4(const T* row, std::int32_t width, const std::int32_t* colOfs,
                    const LinearWeight_P4<T>* colWeight, LinearBuf_P4<T>* out);
template <class T>
void LinearRowH3_P4(const T* row, std::int32_t width, std::int32_t pixelStride,
                    const std::int32_t* colOfs, const LinearWeight_P4<T>* colWeight,
                    LinearBuf_P4<T>* out);
template <class T>
void LinearRowH4_P4(const T* row, std::int32_t width, const std::int32_t* colOfs,
                    const LinearWeight_P4<T>* colWeight, LinearBuf_P4<T>* out);
template <class T>
void LinearBlendV_P4(T* dst, std::int32_t count, LinearWeight_P4<T> w, const LinearBuf_P4<T>* upper,
                     const LinearBuf_P4<T>* lower);
template <class T>
void LinearBlendVA4_P4(T* dst, std::int32_t pixels, LinearWeight_P4<T> w,
                       const LinearBuf_P4<T>* upper, const LinearBuf_P4<T>* lower);
template <class T, bool kMulti>
void LinearRows_P4(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,
                   std::int32_t width, std::int32_t height, const std::int32_t* rowOfs,
                   const std::int32_t* colOfs, const void* rowWeight, const void* colWeight,
                   void* buffer0, void* buffer1, std::int32_t pixelStride, std::int32_t channels);

// ---- cubic
template <class T>
void CubicRowH1_P4(const T* row, std::int32_t count, const std::int32_t* colOfs,
                   const float* colFrac, float* out);
template <class T>
void CubicRowH3_P4(const T* row, std::int32_t count, std::int32_t pixelStride,
                   const std::int32_t* colOfs, const float* colFrac, float* out);
template <class T>
void CubicRowH4_P4(const T* row, std::int32_t count, const std::int32_t* colOfs,
                   const float* colFrac, float* out);
template <class T>
void CubicBlendV_P4(T* dst, std::int32_t count, float t, const float* q0, const float* q1,
                    const float* q2, const float* q3);
template <class T>
void CubicBlendVA4_P4(T* dst, std::int32_t pixels, float t, const float* q0, const float* q1,
                      const float* q2, const float* q3);
template <class T, bool kMulti>
void CubicRows_P4(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,
                  std::int32_t width, std::int32_t height, const std::int32_t* rowOfs,
                  const std::int32_t* colOfs, const float* rowFrac, const float* colFrac,
                  float* buffer0, float* buffer1, float* buffer2, float* buffer3,
                  std::int32_t pixelStride, std::int32_t channels);

// ---- Lanczos
template <class T>
void LanczosRowH1_P4(const T* row, const std::int32_t* colOfs, const float* cw, float* out,
                     std::int32_t width, std::int32_t regionX, std::int32_t roomX);
template <class T>
void LanczosRowH3_P4(const T* row, std::int32_t pixelStride, const std::int32_t* colOfs,
                     const float* cw, float* out, std::int32_t width, std::int32_t regionX,
                     std::int32_t roomX);
template <class T>
void LanczosRowH4_P4(const T* row, const std::int32_t* colOfs, const float* cw, float* out,
                     std::int32_t width, std::int32_t regionX, std::int32_t roomX);
template <class T>
void LanczosBlendV_P4(T* dst, std::int32_t count, const float* w, const float* r0, const float* r1,
                      const float* r2, const float* r3, const float* r4, const float* r5);
template <class T>
void LanczosBlendVA4_P4(T* dst, std::int32_t pixels, const float* w, const float* r0,
                        const float* r1, const float* r2, const float* r3, const float* r4,
                        const float* r5);
template <class T, bool kMulti>
void LanczosRows_P4(const void* src, void* dst, std::int32_t srcStep, std::int32_t dstStep,
                    std::int32_t width, std::int32_t height, const std::int32_t* rowOfs,
                    const std::int32_t* colOfs, const float* rowWeights, const float* colWeights,
                    float* buffer0, float* buffer1, float* buffer2, float* buffer3, float* buffer4,
                    float* buffer5, std::int32_t regionX, std::int32_t regionY, std::int32_t roomX,
                    std::int32_t roomY, std::int32_t enlarging, std::int32_t pixelStride,
                    std::int32_t channels);

// The kernels and passes under their own names.
using u8 = std::uint8_t;
using u16 = std::uint16_t;
inline constexpr NearestKernel_P4 ResizeNearestRows_P4 = &NearestRows_P4<u8, 3>;
inline constexpr NearestKernel_P4 ResizeNearestRows_16u_P4 = &NearestRows_P4<u16, 3>;
inline constexpr NearestKernel_P4 ResizeNearestRows_32f_P4 = &NearestRows_P4<float, 3>;
inline constexpr NearestKernel_P4 ResizeNearestRowsC1_P4 = &NearestRows_P4<u8, 1>;
inline constexpr NearestKernel_P4 ResizeNearestRowsC1_16u_P4 = &NearestRows_P4<u16, 1>;
inline constexpr NearestKernel_P4 ResizeNearestRowsC1_32f_P4 = &NearestRows_P4<float, 1>;
inline constexpr NearestKernel_P4 ResizeNearestRowsC4_P4 = &NearestRows_P4<u8, 4>;
inline constexpr NearestKernel_P4 ResizeNearestRowsC4_16u_P4 = &NearestRows_P4<u16, 4>;
inline constexpr NearestKernel_P4 ResizeNearestRowsC4_32f_P4 = &NearestRows_P4<float, 4>;

inline constexpr LinearKernel_P4 ResizeLinearRows_P4 = &LinearRows_P4<u8, true>;
inline constexpr LinearKernel_P4 ResizeLinearRows_16u_P4 = &LinearRows_P4<u16, true>;
inline constexpr LinearKernel_P4 ResizeLinearRows_32f_P4 = &LinearRows_P4<float, true>;
inline constexpr LinearKernel_P4 ResizeLinearRowsC1_P4 = &LinearRows_P4<u8, false>;
inline constexpr LinearKernel_P4 ResizeLinearRowsC1_16u_P4 = &LinearRows_P4<u16, false>;
inline constexpr LinearKernel_P4 ResizeLinearRowsC1_32f_P4 = &LinearRows_P4<float, false>;
inline constexpr auto ResizeLinearRowH1_P4 = &LinearRowH1_P4<u8>;
inline constexpr auto ResizeLinearRowH3_P4 = &LinearRowH3_P4<u8>;
inline constexpr auto ResizeLinearRowH4_P4 = &LinearRowH4_P4<u8>;
inline constexpr auto ResizeLinearBlendV_P4 = &LinearBlendV_P4<u8>;
inline constexpr auto ResizeLinearBlendVA4_P4 = &LinearBlendVA4_P4<u8>;
inline constexpr auto ResizeLinearRowH1_16u_P4 = &LinearRowH1_P4<u16>;
inline constexpr auto ResizeLinearBlendV_16u_P4 = &LinearBlendV_P4<u16>;
inline constexpr auto ResizeLinearBlendV_32f_P4 = &LinearBlendV_P4<float>;

inline constexpr CubicKernel_P4 ResizeCubicRows_P4 = &CubicRows_P4<u8, true>;
inline constexpr CubicKernel_P4 ResizeCubicRows_16u_P4 = &CubicRows_P4<u16, true>;
inline constexpr CubicKernel_P4 ResizeCubicRows_32f_P4 = &CubicRows_P4<float, true>;
inline constexpr CubicKernel_P4 ResizeCubicRowsC1_P4 = &CubicRows_P4<u8, false>;
inline constexpr CubicKernel_P4 ResizeCubicRowsC1_16u_P4 = &CubicRows_P4<u16, false>;
inline constexpr CubicKernel_P4 ResizeCubicRowsC1_32f_P4 = &CubicRows_P4<float, false>;
inline constexpr auto ResizeCubicRowH1_P4 = &CubicRowH1_P4<u8>;
inline constexpr auto ResizeCubicRowH3_P4 = &CubicRowH3_P4<u8>;
inline constexpr auto ResizeCubicRowH4_P4 = &CubicRowH4_P4<u8>;
inline constexpr auto ResizeCubicBlendV_P4 = &CubicBlendV_P4<u8>;
inline constexpr auto ResizeCubicBlendV_16u_P4 = &CubicBlendV_P4<u16>;
inline constexpr auto ResizeCubicBlendV_32f_P4 = &CubicBlendV_P4<float>;
inline constexpr auto ResizeCubicBlendVA4_P4 = &CubicBlendVA4_P4<u8>;
inline constexpr auto ResizeCubicBlendVA4_32f_P4 = &CubicBlendVA4_P4<float>;

inline constexpr LanczosKernel_P4 ResizeLanczosRows_P4 = &LanczosRows_P4<u8, true>;
inline constexpr LanczosKernel_P4 ResizeLanczosRows_16u_P4 = &LanczosRows_P4<u16, true>;
inline constexpr LanczosKernel_P4 ResizeLanczosRows_32f_P4 = &LanczosRows_P4<float, true>;
inline constexpr LanczosKernel_P4 ResizeLanczosRowsC1_P4 = &LanczosRows_P4<u8, false>;
inline constexpr LanczosKernel_P4 ResizeLanczosRowsC1_16u_P4 = &LanczosRows_P4<u16, false>;
inline constexpr LanczosKernel_P4 ResizeLanczosRowsC1_32f_P4 = &LanczosRows_P4<float, false>;
inline constexpr auto ResizeLanczosRowH1_P4 = &LanczosRowH1_P4<u8>;
inline constexpr auto ResizeLanczosRowH1_32f_P4 = &LanczosRowH1_P4<float>;
inline constexpr auto ResizeLanczosBlendV_P4 = &LanczosBlendV_P4<u8>;
inline constexpr auto ResizeLanczosBlendV_16u_P4 = &LanczosBlendV_P4<u16>;
inline constexpr auto ResizeLanczosBlendV_32f_P4 = &LanczosBlendV_P4<float>;

}  // namespace imaging::p4
