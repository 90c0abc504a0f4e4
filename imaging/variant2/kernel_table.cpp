// The 27 row kernels of the processor index 2 resize, by slot.
#include "variant2/kernels.h"

namespace ResizeVariant2 {
namespace {

constexpr ResizeKernel N(NearestKernel k) { return {k, nullptr, nullptr, nullptr}; }
constexpr ResizeKernel L(LinearKernel k) { return {nullptr, k, nullptr, nullptr}; }
constexpr ResizeKernel C(CubicKernel k) { return {nullptr, nullptr, k, nullptr}; }
constexpr ResizeKernel Z(LanczosKernel k) { return {nullptr, nullptr, nullptr, k}; }

}  // namespace

const ResizeKernel ResizeKernelTable[kKernelSlots] = {
    Z(ResizeLanczosRows),   Z(ResizeLanczosRows_16u),   Z(ResizeLanczosRows_32f),
    Z(ResizeLanczosRowsC1), Z(ResizeLanczosRowsC1_16u), Z(ResizeLanczosRowsC1_32f),
    C(ResizeCubicRows),     C(ResizeCubicRows_16u),     C(ResizeCubicRows_32f),
    C(ResizeCubicRowsC1),   C(ResizeCubicRowsC1_16u),   C(ResizeCubicRowsC1_32f),
    L(ResizeLinearRows),    L(ResizeLinearRows_16u),    L(ResizeLinearRows_32f),
    L(ResizeLinearRowsC1),  L(ResizeLinearRowsC1_16u),  L(ResizeLinearRowsC1_32f),
    N(ResizeNearestRows),   N(ResizeNearestRows_16u),   N(ResizeNearestRows_32f),
    N(ResizeNearestRowsC1), N(ResizeNearestRowsC1_16u), N(ResizeNearestRowsC1_32f),
    N(ResizeNearestRowsC4), N(ResizeNearestRowsC4_16u), N(ResizeNearestRowsC4_32f),
};

#define NVR_V2_BY_COST                                                                            \
  {                                                                                               \
    N(ResizeNearestRows), N(ResizeNearestRows_16u), N(ResizeNearestRows_32f),                     \
        N(ResizeNearestRowsC1), N(ResizeNearestRowsC1_16u), N(ResizeNearestRowsC1_32f),           \
        N(ResizeNearestRowsC4), N(ResizeNearestRowsC4_16u), N(ResizeNearestRowsC4_32f),           \
        L(ResizeLinearRows), L(ResizeLinearRows_16u), L(ResizeLinearRows_32f),                    \
        L(ResizeLinearRowsC1), L(ResizeLinearRowsC1_16u), L(ResizeLinearRowsC1_32f),              \
        C(ResizeCubicRows), C(ResizeCubicRows_16u), C(ResizeCubicRows_32f), C(ResizeCubicRowsC1), \
        C(ResizeCubicRowsC1_16u), C(ResizeCubicRowsC1_32f), Z(ResizeLanczosRows),                 \
        Z(ResizeLanczosRows_16u), Z(ResizeLanczosRows_32f), Z(ResizeLanczosRowsC1),               \
        Z(ResizeLanczosRowsC1_16u), Z(ResizeLanczosRowsC1_32f),                                   \
  }
const ResizeKernel ResizeKernelTableByCost[kKernelSlots] = NVR_V2_BY_COST;
const ResizeKernel ResizeKernelTableByCostCopy[kKernelSlots] = NVR_V2_BY_COST;
#undef NVR_V2_BY_COST

}  // namespace ResizeVariant2
