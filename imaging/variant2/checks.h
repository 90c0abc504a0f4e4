// The argument checks that the core and the supersampling driver make
// first, in this order; 0 when all pass.
#pragma once

#include <cstdint>

#include "imaging/resize.h"

namespace ResizeVariant2 {

inline std::int32_t CheckImageArguments(const void* src, std::int32_t srcWidth,
                                        std::int32_t srcHeight, std::int32_t srcStep,
                                        std::int32_t roiX, std::int32_t roiY, std::int32_t roiWidth,
                                        std::int32_t roiHeight, const void* dst,
                                        std::int32_t dstStep, std::int32_t dstWidth,
                                        std::int32_t dstHeight) {
  using namespace imaging;
  if (src == nullptr || dst == nullptr) return ResizeStatusNullPointer;
  if (srcWidth <= 0 || srcHeight <= 0) return ResizeStatusBadSize;
  if (srcStep <= 0 || dstStep <= 0) return ResizeStatusBadStep;
  if (roiX < 0 || roiY < 0 || roiWidth <= 0 || roiHeight <= 0) return ResizeStatusBadSize;
  if (roiX >= srcWidth || roiY >= srcHeight) return ResizeStatusRoiOutside;
  if (dstWidth <= 0 || dstHeight <= 0) return ResizeStatusBadSize;
  return ResizeStatusOk;
}

}  // namespace ResizeVariant2
