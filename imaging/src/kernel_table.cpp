#include "drivers.h"

namespace imaging {

using detail::kFourChannel;
using detail::kMultiChannel;
using detail::kOneChannel;
using u8 = std::uint8_t;
using u16 = std::uint16_t;

#define NVR_LANCZOS_SLOT(T, K) \
  { nullptr, nullptr, nullptr, &detail::ResizeLanczosRows<T, K> }
#define NVR_CUBIC_SLOT(T, K) \
  { nullptr, nullptr, &detail::ResizeCubicRows<T, K>, nullptr }
#define NVR_LINEAR_SLOT(T, K) \
  { nullptr, &detail::ResizeLinearRows<T, K>, nullptr, nullptr }
#define NVR_NEAREST_SLOT(T, K) \
  { &detail::ResizeNearestRows<T, K>, nullptr, nullptr, nullptr }

const ResizeKernel ResizeKernelTable[kResizeKernelCount] = {
    NVR_LANCZOS_SLOT(u8, kMultiChannel),    NVR_LANCZOS_SLOT(u16, kMultiChannel),
    NVR_LANCZOS_SLOT(float, kMultiChannel), NVR_LANCZOS_SLOT(u8, kOneChannel),
    NVR_LANCZOS_SLOT(u16, kOneChannel),     NVR_LANCZOS_SLOT(float, kOneChannel),
    NVR_CUBIC_SLOT(u8, kMultiChannel),      NVR_CUBIC_SLOT(u16, kMultiChannel),
    NVR_CUBIC_SLOT(float, kMultiChannel),   NVR_CUBIC_SLOT(u8, kOneChannel),
    NVR_CUBIC_SLOT(u16, kOneChannel),       NVR_CUBIC_SLOT(float, kOneChannel),
    NVR_LINEAR_SLOT(u8, kMultiChannel),     NVR_LINEAR_SLOT(u16, kMultiChannel),
    NVR_LINEAR_SLOT(float, kMultiChannel),  NVR_LINEAR_SLOT(u8, kOneChannel),
    NVR_LINEAR_SLOT(u16, kOneChannel),      NVR_LINEAR_SLOT(float, kOneChannel),
    NVR_NEAREST_SLOT(u8, kMultiChannel),    NVR_NEAREST_SLOT(u16, kMultiChannel),
    NVR_NEAREST_SLOT(float, kMultiChannel), NVR_NEAREST_SLOT(u8, kOneChannel),
    NVR_NEAREST_SLOT(u16, kOneChannel),     NVR_NEAREST_SLOT(float, kOneChannel),
    NVR_NEAREST_SLOT(u8, kFourChannel),     NVR_NEAREST_SLOT(u16, kFourChannel),
    NVR_NEAREST_SLOT(float, kFourChannel),
};

}  // namespace imaging
