// The argument checks that the resize core and the supersampling resize
// make first, in this order.
#pragma once

#include <cstdint>

#include "imaging/resize.h"

namespace imaging::p4 {

inline std::int32_t CheckImageArguments_P4(const void* src, std::int32_t srcWidth,
                                           std::int32_t srcHeight, std::int32_t srcStep,
                                           std::int32_t roiX, std::int32_t roiY,
                                           std::int32_t roiWidth, std::int32_t roiHeight,
                                           const void* dst, std::int32_t dstStep,
                                           std::int32_t dstWidth, std::int32_t dstHeight) {
  if (src == nullptr || dst == nullptr) return ResizeStatusNullPointer;
  if (srcWidth <= 0 || srcHeight <= 0) return ResizeStatusBadSize;
  if (srcStep <= 0 || dstStep <= 0) return ResizeStatusBadStep;
  if (roiX < 0 || roiY < 0 || roiWidth <= 0 || roiHeight <= 0) return ResizeStatusBadSize;
  if (roiX >= srcWidth || roiY >= srcHeight) return ResizeStatusRoiOutside;
  if (dstWidth <= 0 || dstHeight <= 0) return ResizeStatusBadSize;
  return ResizeStatusOk;
}

}  // namespace imaging::p4
