// The public entry and its dispatch through the processor variant table.
#include "imaging/resize.h"

#include "imaging/resize_core.h"
#include "p4/resize_p4.h"
#include "variant2/resize_variant2.h"
#include "variant3/resize_variant3.h"

namespace imaging {

std::atomic<std::int32_t> ProcessorTypeIndex{1};

// One entry per processor index; an empty entry is never called through.
const ResizeFn ResizeVariantTable[kResizeVariantCount] = {
    nullptr,                              // 0: no variant
    &ResizeVariant1,                      // 1
    &ResizeVariant2::ResizeImage_8u_C3R,  // 2
    &ResizeVariant3::ResizeImage_8u_C3R,  // 3
    &p4::ResizeImage_8u_C3R_P4,           // 4
};

ResizeDispatchRecord* ResizeDispatchList = nullptr;
ResizeDispatchRecord ResizeDispatchEntry = {"i", "ResizeImage_8u_C3R", ResizeVariantTable, nullptr};

void RegisterResizeDispatch() {
  ResizeDispatchEntry.next = ResizeDispatchList;
  ResizeDispatchList = &ResizeDispatchEntry;
}

namespace {
const bool g_registered = (RegisterResizeDispatch(), true);
}  // namespace

std::int32_t ResizeImage_8u_C3R(const std::uint8_t* src, ImageSize srcSize, std::int32_t srcStep,
                                ImageRect srcRoi, std::uint8_t* dst, std::int32_t dstStep,
                                ImageSize dstSize, double xFactor, double yFactor,
                                std::int32_t interpolation) {
  // An index without a variant (0, or a variant this program lacks) is
  // reported instead of being called through.
  const std::int32_t index = ProcessorTypeIndex.load(std::memory_order_relaxed);
  if (index < 0 || index >= kResizeVariantCount || ResizeVariantTable[index] == nullptr) {
    return ResizeStatusNoVariant;
  }
  return ResizeVariantTable[index](src, srcSize, srcStep, srcRoi, dst, dstStep, dstSize, xFactor,
                                   yFactor, interpolation);
}

std::int32_t ResizeVariant1(const std::uint8_t* src, ImageSize srcSize, std::int32_t srcStep,
                            ImageRect srcRoi, std::uint8_t* dst, std::int32_t dstStep,
                            ImageSize dstSize, double xFactor, double yFactor,
                            std::int32_t interpolation) {
  if (interpolation == InterpolationSuperSample && xFactor > 0.0 && xFactor <= 1.0 &&
      yFactor > 0.0 && yFactor <= 1.0) {
    return ResizeSuperSample(src, srcSize.width, srcSize.height, srcStep, srcRoi.x, srcRoi.y,
                             srcRoi.width, srcRoi.height, dst, dstStep, dstSize.width,
                             dstSize.height, xFactor, yFactor, 3, 3, DataType8u, 0,
                             FactorIsMagnification);
  }
  return ResizeCore(src, srcSize.width, srcSize.height, srcStep, srcRoi.x, srcRoi.y, srcRoi.width,
                    srcRoi.height, dst, dstStep, dstSize.width, dstSize.height, xFactor, yFactor,
                    0.0, 0.0, 3, 3, DataType8u, 0, interpolation, FactorIsMagnification);
}

}  // namespace imaging
